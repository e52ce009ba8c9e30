// Modbus replies from a unit are outside bytes: the reply checkers must answer invalid, valid or
// need-more for anything, and a valid verdict must never let the register copy leave the frame.
// The first byte picks the checker and the register count, the rest is the reply as received.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/lan_config.h"
#include "io/modbus_frame.h"
#include "io/request_buffer.h"
#include "io/unit_information.h"

namespace {

using vantrel::ReplyCheck;
using vantrel::ReplyVerdict;

// Feeds the reply the way a client receives it: first the bytes the checker asks for, then more
// until it decides or the input runs out.
template <typename Check>
void Drive(std::span<const uint8_t> reply, size_t first, int32_t count, size_t dataOffset,
           Check check) {
    size_t have = first;
    while (have <= reply.size()) {
        const ReplyVerdict verdict = check(reply.first(have));
        if (verdict.check == ReplyCheck::Invalid) {
            return;
        }
        if (verdict.check == ReplyCheck::Valid) {
            std::vector<uint16_t> regs(static_cast<size_t>(count));
            // Exactly the frame's bytes, so that a read beyond it is caught.
            std::vector<uint8_t> frame(reply.begin(), reply.begin() + have);
            if (count > 0 && dataOffset + 2 * static_cast<size_t>(count) <= frame.size()) {
                vantrel::RegistersFromWire(frame.data() + dataOffset, regs.data(), count);
            } else if (count > 0) {
                __builtin_trap();  // a valid read reply must hold its registers
            }
            return;
        }
        if (verdict.needed <= have) {
            __builtin_trap();  // a checker must always ask for more than it has
        }
        have = verdict.needed;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t selector = data[0];
    const std::span<const uint8_t> reply(data + 1, size - 1);
    const int32_t count = 1 + (selector >> 2) % vantrel::kModbusMaxReadRegisters;
    const uint16_t transaction = static_cast<uint16_t>(selector * 257);
    switch (selector & 3) {
        case 0:
            Drive(reply, vantrel::kRtuReplyHeaderSize, count, vantrel::kRtuReadDataOffset,
                  [&](std::span<const uint8_t> r) { return vantrel::CheckRtuReadReply(r, count); });
            break;
        case 1:
            Drive(reply, vantrel::kRtuReplyHeaderSize, 0, 0,
                  [](std::span<const uint8_t> r) { return vantrel::CheckRtuWriteReply(r); });
            break;
        case 2:
            Drive(reply, vantrel::kMbapSize, count, vantrel::kTcpReadDataOffset,
                  [&](std::span<const uint8_t> r) {
                      return vantrel::CheckTcpReadReply(r, transaction, count);
                  });
            break;
        default:
            Drive(reply, vantrel::kMbapSize, 0, 0, [&](std::span<const uint8_t> r) {
                return vantrel::CheckTcpWriteReply(r, transaction);
            });
            break;
    }
    // The register blocks read from a unit: information and wireless LAN configuration.
    if (reply.size() >= vantrel::kLanBlockBytes) {
        const auto block =
            vantrel::LanBlockFromBuffer(std::span<const uint8_t, vantrel::kLanBlockBytes>(
                reply.data(), vantrel::kLanBlockBytes));
        vantrel::EncodeLanBlock(vantrel::DecodeLanBlock(block));
        std::array<uint16_t, vantrel::kUnitInformationCount> info{};
        vantrel::RegistersFromRequestBuffer(reply.data(), info.data(),
                                            vantrel::kUnitInformationCount);
        vantrel::UnitAboutText(vantrel::ParseUnitInformation(info));
    }
    return 0;
}
