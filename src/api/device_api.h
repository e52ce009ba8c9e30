#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "io/io.h"
#include "web/post_context.h"

namespace vantrel {

class CRamfile;

// The unit requests of the device-setup dialogs, as the engine carries them out (each may take
// about 10 s when the unit does not answer).
class CDeviceAccess {
  public:
    virtual ~CDeviceAccess() = default;
    // The current I/O object; null while the engine has none.
    virtual std::shared_ptr<CIo> Io() const = 0;
    // Whether the engine is replacing its I/O object.
    virtual bool Swapping() const = 0;
    virtual bool ReadAdjustment(int32_t channel, int16_t& offset, int16_t& gain) = 0;
    virtual bool WriteAdjustment(int32_t channel, int16_t offset, int16_t gain) = 0;
    virtual bool ReadLanConfig(std::span<uint8_t, kLanConfigBytes> block) = 0;
    virtual bool WriteLanConfig(std::span<const uint8_t, kLanConfigBytes> block) = 0;
};

// The device setup over HTTP (docs/settings-api.md), with the flow, checks and messages of the
// adjustment and wireless LAN dialogs: GET /device.json?channel=<n> tells what the unit offers
// and reads AI n's adjustment and the wireless LAN block; POST /device_adjust.json and
// /device_wlan.json write them. Each write is logged with the client's address. The wireless
// LAN key is write-only, as the web password is: read back empty with "key_set", and an empty
// key written keeps the unit's own.
void RegisterDeviceApi(CRamfile& routes, CDeviceAccess& device);

int32_t DeviceJson(const char* request, char* buffer, int32_t capacity, void* owner);
void DeviceAdjustJson(const PostContext& context, const char* request, std::string_view body,
                      PostAnswer& answer, void* owner);
void DeviceWlanJson(const PostContext& context, const char* request, std::string_view body,
                    PostAnswer& answer, void* owner);

}  // namespace vantrel
