#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "settings_rules/text_rules.h"

namespace vantrel {

// What the settings dialogs (and the browser's settings area) accept in each field. Ranges of
// settings fields come from the schema; the bounds below are the ones the schema does not hold:
// those of the forms themselves and of the device setup.

// An integer field: its accepted range and the value a field disabled while invalid returns to.
struct IntegerRule {
    Range range;
    int64_t fallback;
};

// A text field: at most `characters` UTF-16 units of its class, whose UTF-8 form with its
// terminator fits the settings field of `bytes`.
struct TextRule {
    int characters;
    size_t bytes;
    CharClass charClass = CharClass::Any;
    bool required = false;  // an empty text is refused
};

namespace field_rules {

// Characters (UTF-16 units) the text fields accept; the settings field must also hold the UTF-8
// form with its terminator.
inline constexpr int kChannelNameChars = 16;  // channel and zone names, comments
inline constexpr int kUnitChars = 8;
inline constexpr int kDispChars = 8;
inline constexpr int kMessageChars = 32;  // DI and zone event messages
inline constexpr int kReportTitleChars = 32;
inline constexpr int kFixCharChars = 8;
inline constexpr int kWebTextChars = kWebTextLength;  // LOGIN and PASSWORD

inline constexpr TextRule kChannelNameText{kChannelNameChars, kNameLength + 1};  // and COMMENT
inline constexpr TextRule kZoneNameText{kChannelNameChars, kNameLength + 1};
inline constexpr TextRule kUnitText{kUnitChars, kUnitLength + 1};
inline constexpr TextRule kDispText{kDispChars, kDispLength + 1};
inline constexpr TextRule kMessageText{kMessageChars, kMessageLength + 1};
inline constexpr TextRule kReportTitleText{kReportTitleChars, kTitleLength + 1};
inline constexpr TextRule kFixCharText{kFixCharChars, kFixCharLength + 1};
inline constexpr TextRule kWebText{kWebTextChars, kWebTextLength + 1, CharClass::Http};
// An empty login would let anyone in without one.
inline constexpr TextRule kWebLoginText{kWebTextChars, kWebTextLength + 1, CharClass::Http, true};

// Every float field accepts plus or minus this.
inline constexpr double kValueLimit = schema::kValueLimit;

inline constexpr IntegerRule kDelay{schema::kDelay, 0};
// The dialog offers a round number of samples rather than the record's default.
inline constexpr IntegerRule kSamples{schema::kSamples, 10000};
inline constexpr IntegerRule kPreTrigger{schema::kPreTrigger, schema::kTriggerSamplesDefault};
inline constexpr IntegerRule kPostTrigger{schema::kPostTrigger, schema::kTriggerSamplesDefault};
inline constexpr IntegerRule kTcpPort{schema::kTcpPort, schema::kTcpPortDefault};
inline constexpr IntegerRule kTimeout{schema::kTimeout, schema::kTimeoutDefault};
// HTTP's standard port, offered when the field is left invalid. Port 0 would make the system
// choose a port, one the user would not know.
inline constexpr IntegerRule kWebPort{{1, schema::kWebPort.upper}, 80};

// Device setup: AI offset and gain as the unit takes them, and the wireless LAN block.
inline constexpr IntegerRule kAdjustment{{-500, 500}, 0};
inline constexpr IntegerRule kWirelessPort{{0, 65535}, 0};
inline constexpr int kSsidChars = 32;
inline constexpr int kKeyChars = 64;

}  // namespace field_rules

// The text keeps to the rule: the dialogs refuse it otherwise, with the field's message.
bool TextFits(std::string_view utf8, const TextRule& rule);

// "(0-5000)": the range shown beside a field.
std::string RangeLabel(Range range);
// "(-500～500)": the adjustment dialog's form of it.
std::string AdjustmentRangeLabel();

}  // namespace vantrel
