/*
 * Serves device requests through a ticketed slot shared by a requester and a unit thread, and
 * gives the base I/O object its defaults: zero inputs, ignored outputs, every channel present.
 * Post stores a request with its operation set last, Take hands a copy with the current ticket to
 * the unit thread, and Complete applies only while ticket and operation still match. Cancel, a
 * refusal and a newer Post each bump the ticket, so a late completion changes nothing.
 */
#include "io/io.h"

#include <algorithm>

#include "io/modbus_frame.h"
#include "storage/trace.h"

namespace vantrel {

namespace {

// Most registers one device request may carry: it is served as a single Modbus transaction.
int32_t MaxRequestRegisters(int32_t operation) {
    return ModbusMaxRegisters(operation == kRequestWrite ? ModbusOp::Write : ModbusOp::Read);
}

}  // namespace

void RequestSlot::Post(int32_t operation, const RequestBuffer& buffer, int32_t address,
                       int32_t count) {
    const int32_t most = MaxRequestRegisters(operation);
    // A refused request still ends any request posted before it, because Finish replaces its
    // status and bumps the ticket.
    if (count < 0 || count > most) {
        Trace("Request refused: %d registers, at most %d in one transaction\n", count, most);
        Finish(kRequestFailed);
        return;
    }
    MutexLock hold(lock_);
    address_ = address;
    count_ = count;
    buffer_ = buffer;
    ++ticket_;
    operation_ = operation;
}

int32_t RequestSlot::Status() const {
    MutexLock hold(lock_);
    return operation_;
}

void RequestSlot::Cancel() {
    Finish(kRequestDone);
}

void RequestSlot::Finish(int32_t status) {
    MutexLock hold(lock_);
    operation_ = status;
    buffer_.reset();
    ++ticket_;
}

bool RequestSlot::Take(Pending& out) const {
    MutexLock hold(lock_);
    if (operation_ != kRequestRead && operation_ != kRequestWrite) {
        return false;
    }
    out = Pending{operation_, address_, count_, buffer_, ticket_};
    return true;
}

void RequestSlot::Complete(const Pending& request, bool succeeded) {
    MutexLock hold(lock_);
    if (request.ticket != ticket_ || operation_ != request.operation) {
        return;
    }
    operation_ = succeeded ? kRequestDone : kRequestFailed;
    buffer_.reset();
}

CIo::CIo(const RecorderSettings& settings)
    : settings_(std::make_unique<const RecorderSettings>(settings)) {}

CIo::~CIo() = default;

void CIo::ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                     std::span<int16_t, kDiCount> di) {
    std::ranges::fill(fresh, uint8_t{0});
    std::ranges::fill(ai, int16_t{0});
    std::ranges::fill(di, int16_t{0});
}

void CIo::WriteOutputs(std::span<const int16_t, kDoCount>) {}

bool CIo::IsUnitPresent(int32_t) {
    return true;
}

void CIo::RequestRegisters(int32_t operation, const RequestBuffer& buffer, int32_t address,
                           int32_t byteCount) {
    // Byte counts round up to whole registers: 126 bytes give 63 registers, 5 bytes give 3.
    request_.Post(operation, buffer, address, (byteCount + 1) / 2);
}

void CIo::RequestAdjustment(int32_t operation, int32_t channel, const RequestBuffer& buffer) {
    // Channel 3 maps to register 1004 + 10 * 3 = 1034, the first of its 2 registers.
    request_.Post(operation, buffer, kAdjustmentBaseRegister + kAdjustmentChannelStride * channel,
                  2);
}

int32_t CIo::RequestStatus(int32_t) {
    return request_.Status();
}

void CIo::CancelRequest(int32_t) {
    request_.Cancel();
}

}  // namespace vantrel
