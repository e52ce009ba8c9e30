#pragma once

// The supported unit models: each is its base client with the model code it must report and its
// channel counts. TORVIK N16 exists only on USB; the SELDEN models on USB and on the LAN.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/io_tcp_client.h"
#include "io/io_usb_client.h"

namespace vantrel {

// The unit firmware accepts a write of the wireless LAN block only after this code was written to
// register 2099 (and locks again when 0 is written there). The value is the firmware's; for units
// that expect another one, the user profile can name it per model code in section "Settings":
// "LanWriteEnable257=0x5A5A" (decimal or 0x-prefixed hexadecimal).
inline constexpr uint16_t kSeldenN16WriteEnable = kLanConfigEnableCode;
inline constexpr uint16_t kSeldenN4WriteEnable = kLanConfigEnableCode;
inline constexpr std::string_view kWriteEnableProfileKey = "LanWriteEnable";

// The write-enable code for a model code: an override set here, else the user profile's value,
// else the model's default; 0 for models without a wireless LAN block.
uint16_t LanWriteEnableCode(int32_t modelCode);
void SetLanWriteEnableCode(int32_t modelCode, uint16_t code);
// The profile's code for a model, from the profile file at path; false when it names none (or
// an unusable one).
bool ProfileWriteEnableCode(const std::string& path, int32_t modelCode, uint16_t& code);

// A model is its base client with its model code and channel counts.
template <int32_t ModelCode, int32_t Ai, int32_t Di, int32_t Dos>
class UsbModel : public CIoUSBClient {
  public:
    UsbModel(const RecorderSettings& settings, RequestSlot& request)
        : CIoUSBClient(ModelCode, settings, request, {Ai, Di, Dos}) {}
};

template <int32_t ModelCode, int32_t Ai, int32_t Di, int32_t Dos>
class TcpModel : public CIoTCPClient {
  public:
    TcpModel(int32_t unitIndex, const RecorderSettings& settings, RequestSlot& request,
             CModbusTCPClient::TimeoutSource timeout)
        : CIoTCPClient(ModelCode, unitIndex, settings, request, std::move(timeout), {Ai, Di, Dos}) {
    }
};

using CTORVIK_N16 = UsbModel<kModelTorvikN16, 16, 2, 2>;

struct CSELDEN_N16 {
    using Usb = UsbModel<kModelSeldenN16, 16, 2, 2>;
    using Tcp = TcpModel<kModelSeldenN16, 16, 2, 2>;
};

struct CSELDEN_N4 {
    using Usb = UsbModel<kModelSeldenN4, 4, 1, 1>;
    using Tcp = TcpModel<kModelSeldenN4, 4, 1, 1>;
};

// The USB client for CFG_COM MACHINE (1, 2, 3; anything else gives CUsbDummy). wirelessLan is set
// for the models that take a wireless LAN configuration.
std::unique_ptr<CIoUSBClient> MakeUsbClient(const RecorderSettings& settings, RequestSlot& request,
                                            bool& wirelessLan);
// The LAN client of position k: a model for TARGETk MACHINE 1 or 2 when k < COUNT, else CTcpDummy.
std::unique_ptr<CIoTCPClient> MakeTcpClient(int32_t unitIndex, const RecorderSettings& settings,
                                            RequestSlot& request,
                                            const CModbusTCPClient::TimeoutSource& timeout);

}  // namespace vantrel
