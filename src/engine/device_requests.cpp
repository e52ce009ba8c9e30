/*
 * CSampling methods that carry adjustment and register transfers to I/O units. Each transfer
 * fetches the CIo through Io() and requires the unit to be present and idle (RequestStatus equal
 * to kRequestDone). It then hands a shared byte buffer to the CIo request call and polls with
 * AwaitRequest until the request is done, fails, or runs out of polls. Registers travel as 16-bit
 * little-endian byte pairs. A wireless LAN configuration write is bracketed by writing an enable
 * code, then zero, to a separate register.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "engine/sampling.h"
#include "io/unit_information.h"
#include "io/unit_models.h"

namespace vantrel {

namespace {

// Two 16-bit registers: the offset at index 0 and the gain at index 1.
constexpr int32_t kAdjustmentBytes = 4;  // offset, gain
constexpr int32_t kLastAiChannel = kAiCount - 1;

bool ValidChannel(int32_t channel) {
    return channel >= 0 && channel <= kLastAiChannel;
}

// Low byte first, read as signed: bytes 0x38 0xFF give 0xFF38, which is -200.
int16_t RegisterAt(const std::vector<uint8_t>& buffer, size_t index) {
    return static_cast<int16_t>(buffer[2 * index] | (buffer[2 * index + 1] << 8));
}

void PutRegister(std::vector<uint8_t>& buffer, size_t index, uint16_t value) {
    buffer[2 * index] = static_cast<uint8_t>(value & 0xFF);
    buffer[2 * index + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Polls at most kRequestPolls times, kRequestPollMs apart, and a negative status stops polling at
// once. A request that did not finish is cancelled before false is returned.
bool CSampling::AwaitRequest(CIo& io, int32_t channel) {
    for (int poll = 0; poll < kRequestPolls; ++poll) {
        const int32_t status = io.RequestStatus(channel);
        if (status == kRequestDone) {
            return true;
        }
        if (status < 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRequestPollMs));
    }
    io.CancelRequest(channel);
    return false;
}

bool CSampling::ReadAdjustment(int32_t channel, int16_t& offset, int16_t& gain) {
    const std::shared_ptr<CIo> io = Io();
    // A channel outside AI1..AI16 would select a unit that does not exist.
    if (io == nullptr || !ValidChannel(channel)) {
        return false;
    }
    // An absent unit is not a failure: it reads as zero offset and zero gain.
    if (!io->IsUnitPresent(channel)) {
        offset = 0;
        gain = 0;
        return true;
    }
    // A request still in progress, or one that failed, refuses a new request instead of queuing
    // it.
    if (io->RequestStatus(channel) != kRequestDone) {
        return false;
    }
    // The buffer is passed as a shared pointer, so the request can hold it beyond an early return
    // from this method.
    auto buffer = std::make_shared<std::vector<uint8_t>>(kAdjustmentBytes);
    io->RequestAdjustment(kRequestRead, channel, buffer);
    if (!AwaitRequest(*io, channel)) {
        return false;
    }
    // The results are read only after AwaitRequest reports the request done.
    offset = RegisterAt(*buffer, 0);
    gain = RegisterAt(*buffer, 1);
    return true;
}

bool CSampling::WriteAdjustment(int32_t channel, int16_t offset, int16_t gain) {
    const std::shared_ptr<CIo> io = Io();
    // Unlike a read, a write to an absent unit fails.
    if (io == nullptr || !ValidChannel(channel) || !io->IsUnitPresent(channel) ||
        io->RequestStatus(channel) != kRequestDone) {
        return false;
    }
    auto buffer = std::make_shared<std::vector<uint8_t>>(kAdjustmentBytes);
    // Signed values are stored as their two's-complement bits, so -200 is written as 0x38 0xFF.
    PutRegister(*buffer, 0, static_cast<uint16_t>(offset));
    PutRegister(*buffer, 1, static_cast<uint16_t>(gain));
    io->RequestAdjustment(kRequestWrite, channel, buffer);
    return AwaitRequest(*io, channel);
}

// Register requests go to the unit serving AI1.
bool CSampling::RequestRegisters(int32_t operation, const RequestBuffer& buffer, int32_t address,
                                 int32_t byteCount) {
    const std::shared_ptr<CIo> io = Io();
    // Channel 0 is the unit serving AI1.
    if (io == nullptr || !io->IsUnitPresent(0) || io->RequestStatus(0) != kRequestDone) {
        return false;
    }
    io->RequestRegisters(operation, buffer, address, byteCount);
    return AwaitRequest(*io, 0);
}

bool CSampling::ReadLanConfig(std::span<uint8_t, kLanConfigBytes> block) {
    auto buffer = std::make_shared<std::vector<uint8_t>>(kLanConfigBytes);
    if (!RequestRegisters(kRequestRead, buffer, kLanConfigRegister, kLanConfigBytes)) {
        return false;
    }
    std::copy(buffer->begin(), buffer->end(), block.begin());
    return true;
}

bool CSampling::WriteUnitRegisters(int32_t address, std::span<const uint8_t> data) {
    // An odd byte count still transfers whole registers; the last high byte is 0.
    auto buffer = std::make_shared<std::vector<uint8_t>>(data.size() + data.size() % 2);
    std::copy(data.begin(), data.end(), buffer->begin());
    return RequestRegisters(kRequestWrite, buffer, address, static_cast<int32_t>(data.size()));
}

bool CSampling::WriteLanConfig(std::span<const uint8_t, kLanConfigBytes> block) {
    // The code of the model serving AI1; models without a wireless LAN block have none.
    const uint16_t enable = LanWriteEnableCode(UnitTableEntry(0).modelCode);
    if (enable == 0) {
        return false;
    }
    std::array<uint8_t, 2> code{};
    code[0] = static_cast<uint8_t>(enable & 0xFF);
    code[1] = static_cast<uint8_t>(enable >> 8);
    // The order is enable code, then the block, then zero.
    if (!WriteUnitRegisters(kLanConfigEnableRegister, code)) {
        return false;
    }
    // The zero write runs even when the block write failed, because it is evaluated before written
    // in the && below. The result is true only when both writes succeed.
    const bool written = WriteUnitRegisters(kLanConfigRegister, block);
    const std::array<uint8_t, 2> zero{};
    return WriteUnitRegisters(kLanConfigEnableRegister, zero) && written;
}

}  // namespace vantrel
