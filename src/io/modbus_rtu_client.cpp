#include "io/modbus_rtu_client.h"

namespace vantrel {

bool CModbusRtuClient::Open() {
    opened_ = portNumber_ >= 0 && port_.OpenPort(portNumber_);
    return opened_;
}

void CModbusRtuClient::Close() {
    opened_ = false;
    port_.ClosePort();
}

bool CModbusRtuClient::BeginTransaction() {
    // A negative port number fails every transaction without touching the port. The purge also
    // drops what is left of an earlier exception reply.
    return portNumber_ >= 0 && port_.Purge();
}

size_t CModbusRtuClient::BuildRequest(ModbusOp op, const uint16_t* values, int32_t reg,
                                      int32_t count, std::span<uint8_t> out) {
    return op == ModbusOp::Read ? BuildRtuReadRequest(out, reg, count)
                                : BuildRtuWriteRequest(out, values, reg, count);
}

ReplyVerdict CModbusRtuClient::CheckReply(ModbusOp op, std::span<const uint8_t> reply,
                                          int32_t count) const {
    return op == ModbusOp::Read ? CheckRtuReadReply(reply, count) : CheckRtuWriteReply(reply);
}

bool CModbusRtuClient::SendFrame(ModbusOp, std::span<const uint8_t> frame) {
    return port_.WriteBytes(frame.data(), frame.size());
}

bool CModbusRtuClient::ReceiveBytes(ModbusOp, uint8_t* into, size_t length, bool) {
    return port_.ReadBytes(into, length);
}

}  // namespace vantrel
