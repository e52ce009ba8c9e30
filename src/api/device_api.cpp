/*
 * Serves the device-setup dialogs over HTTP, with a CDeviceAccess as the owner of every route.
 * DeviceJson reports whether each dialog is offered and, when it is, what the unit reads back. The
 * two POST handlers take a body of exactly one named object, check each member's type and range,
 * then apply the dialog's own rule checks, and only after all of that write to the unit and log
 * the change. Each handler takes its own shared_ptr to the current I/O object and tests again
 * whether the dialog is offered right before the unit request. A malformed body is answered with
 * 400; a rule fault or a failed unit request is answered with 200 and a message.
 */
#include "api/device_api.h"

#include <rapidjson/document.h>

#include <array>
#include <charconv>
#include <cstdio>

#include "api/post_answer_json.h"
#include "api/settings_json.h"
#include "api/settings_path.h"
#include "api/web_change_log.h"
#include "io/lan_config.h"
#include "json/json.h"
#include "settings_rules/device_checks.h"
#include "settings_rules/message_tables.h"
#include "storage/log.h"
#include "storage/user_profile.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

using rapidjson::Value;

// Only malformed bodies get this status; rule faults and unit failures are answered with 200 and a
// message instead.
constexpr int kBadRequest = 400;
// Invalid UTF-8 is refused while parsing, and the iterative parser keeps deeply nested input from
// growing the call stack.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
// A device body is a few hundred bytes.
constexpr size_t kMaxDeviceBody = 4096;

// Each name is both the single top-level member a POST body must hold and the object name in the
// GET answer.
constexpr std::string_view kAdjustment = "ADJUSTMENT";
constexpr std::string_view kWirelessLan = "WIRELESS_LAN";

// The dialog is offered when the engine is not replacing its I/O object and a unit serves at
// least one AI (never for the demo unit).
bool AdjustmentOffered(CDeviceAccess& device, CIo* io) {
    // A null io covers an engine that has no I/O object; testing Swapping keeps the dialog off
    // while the object is being replaced.
    if (io == nullptr || device.Swapping())
        return false;
    // One present unit is enough, e.g. a unit only on AI3 still offers the dialog.
    for (int32_t channel = 0; channel < kAiCount; ++channel) {
        if (io->IsUnitPresent(channel))
            return true;
    }
    return false;
}

bool WirelessLanOffered(CDeviceAccess& device, CIo* io) {
    return io != nullptr && !device.Swapping() && io->WirelessLanCapable();
}

std::string OctetsText(const Ipv4Octets& octets) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return text;
}

// Text that IsIpv4Text accepted.
Ipv4Octets OctetsOf(std::string_view text) {
    Ipv4Octets octets{};
    const char* next = text.data();
    const char* end = text.data() + text.size();
    for (uint8_t& octet : octets) {
        next = std::from_chars(next, end, octet).ptr;
        next += next != end ? 1 : 0;
    }
    return octets;
}

void AddAdjustment(CJson& json, CDeviceAccess& device, CIo* io, int32_t channel) {
    json.OpenObject(kAdjustment);
    const bool offered = AdjustmentOffered(device, io);
    json.AddBool("offered", offered);
    // The array always has kAiCount entries; when the dialog is not offered all are 0 and io is
    // never touched, so a null io is not dereferenced.
    json.OpenArray("present");
    for (int32_t k = 0; k < kAiCount; ++k)
        json.AddIntElement(offered && io->IsUnitPresent(k) ? 1 : 0);
    json.CloseArray();
    int16_t offset = 0;
    int16_t gain = 0;
    // The unit is read only when the dialog is offered; a failed read leaves "read" false and no
    // values, while CHANNEL is still echoed.
    const bool read = offered && device.ReadAdjustment(channel, offset, gain);
    json.AddInt("CHANNEL", channel);
    json.AddBool("read", read);
    if (read) {
        json.AddInt("OFFSET", offset);
        // The register gain goes out as GainShown's figure; the POST handler turns the figure back
        // with GainRegister.
        json.AddInt("GAIN", GainShown(gain));
    }
    json.CloseObject();
}

void AddWirelessLan(CJson& json, CDeviceAccess& device, CIo* io) {
    json.OpenObject(kWirelessLan);
    const bool offered = WirelessLanOffered(device, io);
    json.AddBool("offered", offered);
    // The block starts zeroed and is decoded only after a successful read.
    std::array<uint8_t, kLanConfigBytes> block{};
    const bool read = offered && device.ReadLanConfig(block);
    json.AddBool("read", read);
    if (read) {
        const LanConfig config = DecodeLanBlock(LanBlockFromBuffer(block));
        json.AddString("ADDRESS", OctetsText(config.address));
        json.AddString("MASK", OctetsText(config.mask));
        json.AddString("GATEWAY", OctetsText(config.gateway));
        json.AddInt("PORT", config.port);
        json.AddInt("MODE", config.mode);
        json.AddInt("CHANNEL", config.channel);
        json.AddInt("DHCP_SERVER", config.dhcpServer);
        json.AddString("DHCP_START", OctetsText(config.dhcpStart));
        json.AddString("SSID", config.ssid);
        // The key never leaves the recorder, as the web password does not: its field goes out
        // empty, beside whether the unit has one.
        json.AddString("KEY", "");
        json.AddBool("key_set", !config.key.empty());
    }
    json.CloseObject();
}

// The one object `name` of a device body whose members are exactly `keys`; null with the
// answer that refuses anything else.
template <size_t N>
const Value* BodyObject(std::string_view body, rapidjson::Document& document, std::string_view name,
                        const std::array<std::string_view, N>& keys, PostAnswer& answer) {
    // The size is tested before parsing so an oversized body is never parsed.
    if (body.size() > kMaxDeviceBody) {
        AnswerFault(answer, kBadRequest, "", "the body is too large");
        return nullptr;
    }
    document.Parse<kParseFlags>(body.data(), body.size());
    // The body must be one object whose single member is `name` with an object value, e.g.
    // {"ADJUSTMENT":{...},"x":1} fails here.
    if (document.HasParseError() || !document.IsObject() || document.MemberCount() != 1 ||
        document.MemberBegin()->name.GetString() != name ||
        !document.MemberBegin()->value.IsObject()) {
        AnswerFault(answer, kBadRequest, "",
                    "a JSON object {\"" + std::string(name) + "\":{...}} expected");
        return nullptr;
    }
    const Value& object = document.MemberBegin()->value;
    // The first expected key that is absent is named in the fault.
    for (std::string_view key : keys) {
        if (!object.HasMember(Value(rapidjson::StringRef(key.data(), key.size())))) {
            AnswerFault(answer, kBadRequest, std::string(name) + "." + std::string(key), "missing");
            return nullptr;
        }
    }
    // With all N keys present, a count above N can only come from extra or repeated members, so
    // this refuses them.
    if (object.MemberCount() != N) {
        AnswerFault(answer, kBadRequest, std::string(name), "unknown field");
        return nullptr;
    }
    return &object;
}

// A whole number member; false with the answer that refuses it.
bool WholeMember(const Value& object, std::string_view parent, const char* key, int64_t lower,
                 int64_t upper, int64_t& value, PostAnswer& answer) {
    // BodyObject has already found this key, so operator[] reads an existing member.
    const Value& member = object[key];
    // IsInt64 refuses text, booleans and any number written with a fraction or exponent, even 1.0;
    // both bounds are inclusive.
    if (!member.IsInt64() || member.GetInt64() < lower || member.GetInt64() > upper) {
        AnswerFault(answer, kBadRequest, std::string(parent) + "." + key,
                    "a whole number " + RangeLabel(lower, upper) + " expected");
        return false;
    }
    value = member.GetInt64();
    return true;
}

bool TextMember(const Value& object, std::string_view parent, const char* key, std::string& value,
                PostAnswer& answer) {
    const Value& member = object[key];
    // Text members are capped at kMaxDeviceBody like the whole body.
    if (!member.IsString() || member.GetStringLength() > kMaxDeviceBody) {
        AnswerFault(answer, kBadRequest, std::string(parent) + "." + key, "a text expected");
        return false;
    }
    value.assign(member.GetString(), member.GetStringLength());
    return true;
}

bool Refused(const FaultResult& fault, PostAnswer& answer) {
    // With no fault nothing is written to the answer and the caller goes on.
    if (!fault)
        return false;
    // Rule faults carry status 200 and the field path PathOfElements builds from the fault.
    AnswerFault(answer, 200, PathOfElements(fault->field), fault->message);
    return true;
}

void AnswerDeviceError(PostAnswer& answer) {
    // Unit failures name no field; the message is in the user's language.
    AnswerFault(answer, 200, "", InLanguage(kErrorText, UserLanguage()));
}

}  // namespace

int32_t DeviceJson(const char* request, char* buffer, int32_t capacity, void* owner) {
    CDeviceAccess& device = *static_cast<CDeviceAccess*>(owner);
    int32_t channel = 0;
    // A missing "channel=" keeps AI 0; a channel outside 0..kAiCount-1 gets -1 instead of an
    // answer.
    if (GetQueryInt(request, "channel=", channel) && (channel < 0 || channel >= kAiCount))
        return -1;
    // Holding this shared_ptr for the whole answer keeps the I/O object alive even if the engine
    // drops its own reference meanwhile.
    const std::shared_ptr<CIo> io = device.Io();
    CJson json(buffer, capacity);
    json.Begin();
    json.AddBool("swapping", device.Swapping());
    AddAdjustment(json, device, io.get(), channel);
    AddWirelessLan(json, device, io.get());
    return json.End();
}

void DeviceAdjustJson(const PostContext& context, const char* /*request*/, std::string_view body,
                      PostAnswer& answer, void* owner) {
    CDeviceAccess& device = *static_cast<CDeviceAccess*>(owner);
    constexpr std::array<std::string_view, 3> kKeys{"CHANNEL", "OFFSET", "GAIN"};
    rapidjson::Document document;
    const Value* form = BodyObject(body, document, kAdjustment, kKeys, answer);
    if (form == nullptr)
        return;
    int64_t channel = 0;
    int64_t offset = 0;
    int64_t gain = 0;
    // These wide bounds only keep huge numbers out; AdjustmentFault then judges offset and gain as
    // int64 values, before any narrowing cast.
    constexpr int64_t kWhole = int64_t{1} << 31;
    if (!WholeMember(*form, kAdjustment, "CHANNEL", 0, kAiCount - 1, channel, answer) ||
        !WholeMember(*form, kAdjustment, "OFFSET", -kWhole, kWhole, offset, answer) ||
        !WholeMember(*form, kAdjustment, "GAIN", -kWhole, kWhole, gain, answer))
        return;
    if (Refused(AdjustmentFault(offset, gain, UserLanguage()), answer))
        return;
    const std::shared_ptr<CIo> io = device.Io();
    // The offer is tested again at write time, and a unit that no longer offers the dialog gets
    // the device error without any write.
    if (!AdjustmentOffered(device, io.get()) ||
        !device.WriteAdjustment(static_cast<int32_t>(channel), static_cast<int16_t>(offset),
                                GainRegister(static_cast<int32_t>(gain)))) {
        AnswerDeviceError(answer);
        return;
    }
    // The log counts channels from 1, so CHANNEL 0 is logged as AI1; the gain logged is the shown
    // figure, not the register value.
    Log(WebChangePrefix(kDeviceLogArea, context) + "AI" + std::to_string(channel + 1) + " offset " +
        std::to_string(offset) + " gain " + std::to_string(gain));
    AnswerOk(answer);
}

void DeviceWlanJson(const PostContext& context, const char* /*request*/, std::string_view body,
                    PostAnswer& answer, void* owner) {
    CDeviceAccess& device = *static_cast<CDeviceAccess*>(owner);
    constexpr std::array<std::string_view, 10> kKeys{
        "ADDRESS", "MASK",        "GATEWAY",    "PORT", "MODE",
        "CHANNEL", "DHCP_SERVER", "DHCP_START", "SSID", "KEY"};
    rapidjson::Document document;
    const Value* form = BodyObject(body, document, kWirelessLan, kKeys, answer);
    if (form == nullptr)
        return;
    // Text fields are copied as sent; WirelessLanFault below checks the form as a whole.
    WirelessLanForm typed;
    int64_t mode = 0;
    int64_t channel = 0;
    int64_t dhcpServer = 0;
    constexpr int64_t kWhole = int64_t{1} << 31;
    const std::string_view p = kWirelessLan;
    if (!TextMember(*form, p, "ADDRESS", typed.address, answer) ||
        !TextMember(*form, p, "MASK", typed.mask, answer) ||
        !TextMember(*form, p, "GATEWAY", typed.gateway, answer) ||
        !WholeMember(*form, p, "PORT", -kWhole, kWhole, typed.port, answer) ||
        !WholeMember(*form, p, "MODE", 0, 1, mode, answer) ||
        !WholeMember(*form, p, "CHANNEL", 0, kWhole, channel, answer) ||
        !WholeMember(*form, p, "DHCP_SERVER", 0, 1, dhcpServer, answer) ||
        !TextMember(*form, p, "DHCP_START", typed.dhcpStart, answer) ||
        !TextMember(*form, p, "SSID", typed.ssid, answer) ||
        !TextMember(*form, p, "KEY", typed.key, answer))
        return;
    const auto number = static_cast<int32_t>(channel);
    // A value passes only when mapping it to its list position and back gives it unchanged.
    if (LanChannelAt(LanChannelPosition(number)) != channel) {
        AnswerFault(answer, kBadRequest, std::string(p) + ".CHANNEL",
                    "a channel of the list (1-13, 36, 40, 44, 48) expected");
        return;
    }
    if (Refused(WirelessLanFault(typed, UserLanguage()), answer))
        return;
    // The conversion runs only after every check above has passed.
    LanConfig config;
    config.address = OctetsOf(typed.address);
    config.mask = OctetsOf(typed.mask);
    config.gateway = OctetsOf(typed.gateway);
    config.port = static_cast<uint16_t>(typed.port);
    config.mode = static_cast<uint16_t>(mode);
    config.channel = number;
    config.dhcpServer = static_cast<uint16_t>(dhcpServer);
    config.dhcpStart = OctetsOf(typed.dhcpStart);
    config.ssid = typed.ssid;
    config.key = typed.key;
    const std::shared_ptr<CIo> io = device.Io();
    // The block is used twice: it receives the unit's current block when the key is empty, then is
    // overwritten with the encoded config.
    std::array<uint8_t, kLanConfigBytes> block{};
    // The page never had the key: an empty one keeps what the unit holds.
    if (!WirelessLanOffered(device, io.get()) ||
        (config.key.empty() && !device.ReadLanConfig(block))) {
        AnswerDeviceError(answer);
        return;
    }
    if (config.key.empty()) {
        // Only the key is taken from the unit's block; every other field comes from the form.
        config.key = DecodeLanBlock(LanBlockFromBuffer(block)).key;
    }
    LanBlockToBuffer(EncodeLanBlock(config), block);
    if (!device.WriteLanConfig(block)) {
        AnswerDeviceError(answer);
        return;
    }
    // The log names the address and SSID but never the key.
    Log(WebChangePrefix(kDeviceLogArea, context) + "wireless LAN block written (address " +
        typed.address + ", SSID " + typed.ssid + ")");
    // A successful write answers ok with the restart notice in the user's language.
    AnswerOk(answer, "notice", InLanguage(kRestartNotice, UserLanguage()));
}

void RegisterDeviceApi(CRamfile& routes, CDeviceAccess& device) {
    routes.AddGet("/device.json", &device, DeviceJson);
    routes.AddAnswerPost("/device_adjust.json", &device, DeviceAdjustJson);
    routes.AddAnswerPost("/device_wlan.json", &device, DeviceWlanJson);
}

}  // namespace vantrel
