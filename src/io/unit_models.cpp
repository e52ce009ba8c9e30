/*
 * Decides which code unlocks the wireless LAN block of a unit model, and builds the USB or LAN
 * client that a configured MACHINE number names. A write-enable code comes from a per-model
 * override set in this process, else from the user profile file, else from the model's built-in
 * default. Models without a default get 0 and ignore both overrides and the profile. The two
 * factories map MACHINE numbers to model classes and fall back to dummy clients for any other
 * number.
 */
#include "io/unit_models.h"

#include <atomic>
#include <charconv>

#include "storage/user_profile.h"
#include "storage/whole_file.h"

namespace vantrel {

namespace {

constexpr int64_t kMaxProfileBytes = 64 * 1024;

// 0 while no override is set; otherwise the code in the low 16 bits plus this marker.
constexpr uint32_t kOverrideSet = 0x10000;

// There is one atomic per model that has a write-enable default. Every other code shares none,
// which SetLanWriteEnableCode never stores to, so it stays 0 and reads as no override.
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

// code is written only on success. The value must parse whole into 16 bits: "0x5A5A" gives 23130,
// while "70000" (out of range), "12ab" (trailing text) or a missing key return false.
bool ProfileWriteEnableCode(const std::string& path, int32_t modelCode, uint16_t& code) {
    std::string text(kMaxProfileBytes, '\0');
    const int64_t length = ReadWholeFile(path, text.data(), kMaxProfileBytes, true);
    if (length <= 0) {
        return false;
    }
    text.resize(static_cast<size_t>(length));
    const std::string value = IniValue(
        text, kProfileSection, std::string(kWriteEnableProfileKey) + std::to_string(modelCode), "");
    const bool hex = value.starts_with("0x") || value.starts_with("0X");
    const char* first = value.data() + (hex ? 2 : 0);
    const char* last = value.data() + value.size();
    uint16_t parsed = 0;
    const auto [end, fault] = std::from_chars(first, last, parsed, hex ? 16 : 10);
    if (value.empty() || fault != std::errc() || end != last) {
        return false;
    }
    code = parsed;
    return true;
}

uint16_t LanWriteEnableCode(int32_t modelCode) {
    const uint32_t set = Override(modelCode).load();
    // The marker bit tells an override of 0 from no override: setting 0x5A5A stores 0x15A5A, which
    // masks back to 0x5A5A.
    if ((set & kOverrideSet) != 0) {
        return static_cast<uint16_t>(set & 0xFFFF);
    }
    const uint16_t fallback = DefaultWriteEnable(modelCode);
    uint16_t code = fallback;
    // Models with default 0 skip the file read; code still holds the default if the profile names
    // nothing usable.
    if (fallback != 0 && ProfileWriteEnableCode(ProfilePath(), modelCode, code)) {
        return code;
    }
    return fallback;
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
        // The LAN numbers the models differently from USB: here 1 and 2 are the SELDEN models,
        // which are 2 and 3 on USB.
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
