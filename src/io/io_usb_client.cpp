#include "io/io_usb_client.h"

namespace vantrel {

CIoUSBClient::CIoUSBClient(int32_t expectedModel, const RecorderSettings& settings,
                           RequestSlot& request, UnitChannels channels)
    : CUnitClient(expectedModel, 0, request, channels), modbus_(settings.CFG_COM.COM_PORT) {}

// The polling thread calls this class's overrides: it must end before they go away.
CIoUSBClient::~CIoUSBClient() {
    Stop();
}

}  // namespace vantrel
