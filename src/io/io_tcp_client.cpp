/*
 * Implements one LAN unit's Modbus TCP client on the shared unit-client loop. It connects to the
 * configured address and port, and each of its failure hooks logs the event and clears the fresh
 * flags, so the engine sees no new readings until a later successful read. CTcpDummy fills a
 * position without a configured unit and only idles until stopped.
 */
#include "io/io_tcp_client.h"

#include <cstring>

#include "storage/trace.h"

namespace vantrel {

CIoTCPClient::CIoTCPClient(int32_t expectedModel, int32_t unitIndex,
                           const RecorderSettings& settings, RequestSlot& request,
                           CModbusTCPClient::TimeoutSource timeout, UnitChannels channels)
    : CUnitClient(expectedModel, unitIndex, request, channels),
      address_(settings.CFG_LAN.TARGET[unitIndex].IPADR,
               strnlen(settings.CFG_LAN.TARGET[unitIndex].IPADR,
                       sizeof settings.CFG_LAN.TARGET[unitIndex].IPADR)),
      port_(settings.CFG_LAN.TARGET[unitIndex].PORT),
      modbus_(std::move(timeout)) {
    // The flags start set, so a placeholder that never reads still reports its zeros as fresh.
    SetAllFresh();
}

// The polling thread calls this class's overrides: it must end before they go away.
CIoTCPClient::~CIoTCPClient() {
    Stop();
}

bool CIoTCPClient::OpenTransport() {
    return modbus_.Connect(address_, port_, UnitIndex(), RunFlagRef());
}

std::string CIoTCPClient::Prefix() const {
    return "[" + std::to_string(UnitIndex()) + "] ";
}

void CIoTCPClient::OnConnectFailed() {
    ClearFresh();
    Trace("IoTCPClient[%d] Connection error.\n", UnitIndex());
}

void CIoTCPClient::OnConnected(uint32_t count) {
    Trace("IoTCPClient[%d] Connect<Count=%d>\n", UnitIndex(), static_cast<int>(count));
}

void CIoTCPClient::OnInformationFailed() {
    ClearFresh();
    Trace("IoTCPClient[%d] Information error.\n", UnitIndex());
}

void CIoTCPClient::OnModelMismatch() {
    ClearFresh();
    Trace("IoTCPClient[%d] Machine-code error.\n", UnitIndex());
}

void CIoTCPClient::OnTransferFailed(bool write, uint32_t count) {
    if (write) {
        Trace("IoTCPClient[%d] Write Disconnect[Count=%d]\n", UnitIndex(), static_cast<int>(count));
    } else {
        Trace("IoTCPClient[%d] Read Disconnect<Count=%d>\n", UnitIndex(), static_cast<int>(count));
    }
    ClearFresh();
}

CTcpDummy::CTcpDummy(int32_t unitIndex, const RecorderSettings& settings, RequestSlot& request)
    : CIoTCPClient(0, unitIndex, settings, request, [](int32_t) { return 1; }) {}

void CTcpDummy::Run() {
    ForgetInformation();
    while (Running()) {
        Pause(std::chrono::milliseconds(100));
    }
    // Marks the run ended once the stop request has been seen.
    RunFlagRef().store(-1);
}

}  // namespace vantrel
