#include "io/unit_models.h"

#include <atomic>

namespace vantrel {

namespace {

// 0 while no override is set; otherwise the code in the low 16 bits plus this marker.
constexpr uint32_t kOverrideSet = 0x10000;

std::atomic<uint32_t>& Override(int32_t modelCode) {
    static std::atomic<uint32_t> n16{0};
    static std::atomic<uint32_t> n4{0};
    static std::atomic<uint32_t> none{0};
    switch (modelCode) {
        case kModelSeldenN16:
            return n16;
        case kModelSeldenN4:
            return n4;
        default:
            return none;
    }
}

uint16_t DefaultWriteEnable(int32_t modelCode) {
    switch (modelCode) {
        case kModelSeldenN16:
            return kSeldenN16WriteEnable;
        case kModelSeldenN4:
            return kSeldenN4WriteEnable;
        default:
            return 0;
    }
}

}  // namespace

uint16_t LanWriteEnableCode(int32_t modelCode) {
    const uint32_t set = Override(modelCode).load();
    return (set & kOverrideSet) != 0 ? static_cast<uint16_t>(set & 0xFFFF)
                                     : DefaultWriteEnable(modelCode);
}

void SetLanWriteEnableCode(int32_t modelCode, uint16_t code) {
    if (DefaultWriteEnable(modelCode) != 0) {
        Override(modelCode).store(kOverrideSet | code);
    }
}

std::unique_ptr<CIoUSBClient> MakeUsbClient(const RecorderSettings& settings, RequestSlot& request,
                                            bool& wirelessLan) {
    wirelessLan = false;
    switch (settings.CFG_COM.MACHINE) {
        case 1:
            return std::make_unique<CTORVIK_N16>(settings, request);
        case 2:
            wirelessLan = true;
            return std::make_unique<CSELDEN_N16::Usb>(settings, request);
        case 3:
            wirelessLan = true;
            return std::make_unique<CSELDEN_N4::Usb>(settings, request);
        default:
            return std::make_unique<CUsbDummy>(settings, request);
    }
}

std::unique_ptr<CIoTCPClient> MakeTcpClient(int32_t unitIndex, const RecorderSettings& settings,
                                            RequestSlot& request,
                                            const CModbusTCPClient::TimeoutSource& timeout) {
    if (unitIndex < settings.CFG_LAN.COUNT) {
        switch (settings.CFG_LAN.TARGET[unitIndex].MACHINE) {
            case 1:
                return std::make_unique<CSELDEN_N16::Tcp>(unitIndex, settings, request, timeout);
            case 2:
                return std::make_unique<CSELDEN_N4::Tcp>(unitIndex, settings, request, timeout);
            default:
                break;
        }
    }
    return std::make_unique<CTcpDummy>(unitIndex, settings, request);
}

}  // namespace vantrel
