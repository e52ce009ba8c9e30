/*
 * Runs every Modbus transaction through one fixed sequence and leaves framing and I/O to the
 * derived clients' hooks. Transact prepares the line, sends the built request, and receives the
 * reply in growing steps until the checker calls it valid or invalid. It copies register data out
 * only for reads. The range calls split large counts into protocol-sized blocks. The request and
 * response arrays are members shared by every transaction of a client.
 */
#include "io/modbus_client.h"

#include <algorithm>

#include "storage/trace.h"

namespace vantrel {

void CModbusClient::OnReplyFault(ModbusOp, const ReplyVerdict& verdict, int32_t) {
    // Only exception replies are traced here. Other invalid verdicts pass silently unless a
    // derived client overrides this.
    if (verdict.fault == ReplyFault::Exception) {
        const std::string_view reason = to_string(verdict.exception);
        Trace("Exception 0x%02x code %d: %.*s\n", verdict.received,
              static_cast<int>(verdict.exception), static_cast<int>(reason.size()), reason.data());
    }
}

bool CModbusClient::ReadRegisters(uint16_t* buffer, int32_t reg, int32_t count) {
    return Transact(ModbusOp::Read, buffer, nullptr, reg, count);
}

bool CModbusClient::WriteRegisters(const uint16_t* buffer, int32_t reg, int32_t count) {
    return Transact(ModbusOp::Write, nullptr, buffer, reg, count);
}

namespace {

// Calls transfer(offset, block) for consecutive blocks of at most the registers one transaction
// of op carries.
template <typename Transfer>
bool InBlocks(ModbusOp op, int32_t count, Transfer transfer) {
    for (int32_t done = 0; done < count;) {
        // Example: 300 registers are read in blocks of 125, 125 and 50. A count of 0 or less never
        // enters the loop and succeeds.
        const int32_t block = std::min(count - done, ModbusMaxRegisters(op));
        if (!transfer(done, block)) {
            return false;
        }
        done += block;
    }
    return true;
}

}  // namespace

bool CModbusClient::ReadRange(uint16_t* buffer, int32_t reg, int32_t count) {
    // RangeReady is asked once, before the first block. A failing block stops the range but leaves
    // earlier blocks already transferred.
    return RangeReady() && InBlocks(ModbusOp::Read, count, [&](int32_t offset, int32_t block) {
               return ReadRegisters(buffer + offset, reg + offset, block);
           });
}

bool CModbusClient::WriteRange(const uint16_t* buffer, int32_t reg, int32_t count) {
    return RangeReady() && InBlocks(ModbusOp::Write, count, [&](int32_t offset, int32_t block) {
               return WriteRegisters(buffer + offset, reg + offset, block);
           });
}

bool CModbusClient::Transact(ModbusOp op, uint16_t* readInto, const uint16_t* writeFrom,
                             int32_t reg, int32_t count) {
    if (!BeginTransaction()) {
        return false;
    }
    const size_t length = BuildRequest(op, writeFrom, reg, count, request_);
    // A length of 0 means the builder refused the range, so nothing is sent.
    if (length == 0 || !SendFrame(op, std::span<const uint8_t>(request_.data(), length))) {
        return false;
    }
    size_t have = 0;
    size_t want = FirstReplyBytes(op);
    for (;;) {
        // A checker always asks for more than it has seen; anything else would loop forever.
        if (want <= have || want > response_.size()) {
            return false;
        }
        // Only the missing bytes are received, appended after those already held. The last
        // argument marks the start of a reply.
        if (!ReceiveBytes(op, &response_[have], want - have, have == 0)) {
            return false;
        }
        have = want;
        const ReplyVerdict verdict =
            CheckReply(op, std::span<const uint8_t>(response_.data(), have), count);
        if (verdict.check == ReplyCheck::Valid) {
            break;
        }
        if (verdict.check == ReplyCheck::Invalid) {
            OnReplyFault(op, verdict, count);
            return false;
        }
        // needed is the new total frame length. For example, an RTU read of 10 registers grows
        // from 3 header bytes to 25.
        want = verdict.needed;
    }
    if (op == ModbusOp::Read) {
        RegistersFromWire(&response_[ReadDataOffset()], readInto, count);
    }
    return true;
}

}  // namespace vantrel
