/*
 * Parses a settings change body with RapidJSON and writes it onto a caller's copy of the current
 * record. ReadSettingsChange checks the size, the JSON, the top-level keys and the check value,
 * then hands the "settings" object to CJsonSettingsReader, which VisitConfigTree drives through
 * Enter, Each, Leave and one typed call per field. The reader keeps a stack of frames, each
 * holding a JSON node, the keys fields took from it and its step of the path; Leave refuses any
 * key no field took. Only the first hard fault is kept and stops further descent, while a value
 * outside its schema range is still stored and only noted in change.outOfRange.
 */
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "api/settings_json.h"
#include "config/config_schema.h"
#include "config/settings_text.h"
#include "storage/utf8.h"

namespace vantrel {
namespace {

using rapidjson::Value;

// The iterative parser keeps hostile nesting off the stack; the encoding is checked so that
// every text taken is valid UTF-8.
// Not the full-precision number path: Debian's RapidJSON normalises a zero mantissa there with
// an undefined count of leading zeros ("0e40"), and settings numbers are short decimals.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
constexpr size_t kCheckDigits = 8;

// Returns a pointer into the parsed document, so it stays valid only while that document lives;
// null means the key is absent, which callers treat as a field left out.
const Value* FindIn(const Value& object, std::string_view name) {
    const Value key(rapidjson::StringRef(name.data(), name.size()));
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Texts of config.xml hold no NUL and no control characters (its writer drops them), and a
// "\u" escape can spell a lone surrogate in otherwise valid UTF-8.
bool IsSettingsText(std::string_view text) {
    // Any byte below 0x20 refuses the text, tab and newline included: "a\tb" fails because tab is
    // 0x09.
    return std::ranges::none_of(text,
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }) &&
           IsValidUtf8(text);
}

// Walks the settings schema over a copy of the current record, taking each field the JSON
// object holds. Every key of every object must be a field of the schema.
class CJsonSettingsReader {
  public:
    // `settings` is the body's "settings" object and must outlive the reader; `change` receives
    // outOfRange and passwordChanged while fields are read.
    CJsonSettingsReader(const Value& settings, SettingsChange& change)
        : settings_(settings), change_(change) {}

    const std::optional<SettingsBodyFault>& Fault() const { return fault_; }

    // The first Enter, with an empty stack, takes the settings object itself whatever the root
    // element is called, and gives its frame an empty name so paths leave the root out. Later
    // calls look the container up in the current frame and return false when it is absent or a
    // fault is already recorded.
    bool Enter(std::string_view name, CheckFeed = {}) {
        if (fault_)
            return false;
        const bool root = frames_.empty();
        const Value* node = root ? &settings_ : Member(name);
        if (node == nullptr)
            return false;
        if (!node->IsObject()) {
            Fail(root ? std::string(kSettingsKey) : PathOf(name), "an object expected");
            return false;
        }
        frames_.push_back({node, {}, root ? std::string() : std::string(name)});
        return true;
    }

    // Unknown keys are checked before the pop because CheckKeys reads the frame being left.
    void Leave() {
        CheckKeys();
        frames_.pop_back();
    }

    // Entries are matched by position, so the array must hold exactly `count` entries: with count
    // 16, a 15-entry list fails with "an array of 16 entries expected". Two kinds of frame are
    // pushed, the array's under `base` and each entry's under its index, giving paths such as
    // "CFG_AI.AI.0.NAME"; the array frame is popped without CheckKeys since it is not an object.
    template <typename F>
    void Each(std::string_view base, int count, F body) {
        const Value* list = fault_ ? nullptr : Member(base);
        if (list == nullptr)
            return;
        if (!list->IsArray() || list->Size() != static_cast<rapidjson::SizeType>(count)) {
            Fail(PathOf(base), "an array of " + std::to_string(count) + " entries expected");
            return;
        }
        frames_.push_back({list, {}, std::string(base)});
        for (int i = 0; i < count && !fault_; ++i) {
            const Value& entry = (*list)[static_cast<rapidjson::SizeType>(i)];
            const std::string index = std::to_string(i);
            if (!entry.IsObject()) {
                Fail(PathOf(index), "an object expected");
                break;
            }
            frames_.push_back({&entry, {}, index});
            body(i);
            Leave();
        }
        frames_.pop_back();
    }

    // The image argument is accepted only to match the visitor's signature and is ignored.
    void U16(std::string_view name, uint16_t& field, Range range, CheckImage = {}) {
        Integer(name, field, range);
    }
    void I16(std::string_view name, int16_t& field, Range range) { Integer(name, field, range); }
    void U32(std::string_view name, uint32_t& field, Range range) { Integer(name, field, range); }

    // A number outside the limit is still stored; it is only noted as out of range.
    void F64(std::string_view name, double& field) {
        const Value* value = Member(name);
        if (value == nullptr)
            return;
        if (!value->IsNumber() || !std::isfinite(value->GetDouble())) {
            Fail(PathOf(name), "a number expected");
            return;
        }
        field = value->GetDouble();
        if (std::fabs(field) > schema::kValueLimit)
            OutOfRange(PathOf(name), "a number from -1e10 to 1e10 expected");
    }

    // The index must be a JSON integer from 0 to one less than the count of names: with three
    // names, 3, -1 and 1.5 are all refused with "an index (0-2) expected", and so is 1.0, which
    // RapidJSON holds as a double. Unlike Integer, a bad index is a hard fault, not an
    // out-of-range note.
    template <typename E>
    void Enum(std::string_view name, E& field) {
        const Value* value = Member(name);
        if (value == nullptr)
            return;
        const auto count = static_cast<int64_t>(EnumNames<E>().size());
        if (!value->IsInt64() || value->GetInt64() < 0 || value->GetInt64() >= count) {
            Fail(PathOf(name), "an index " + RangeLabel(0, count - 1) + " expected");
            return;
        }
        field = static_cast<E>(value->GetInt64());
    }

    // The flag the writer sends beside the web password is marked as taken before the lookup, so a
    // body read back from settings.json passes CheckKeys; its value is never read. The length
    // limit is N-1 bytes, leaving room for the terminator: a char[16] field takes at most 15
    // bytes. An empty password leaves the current one, and only a different text sets
    // passwordChanged.
    template <size_t N>
    void Text(std::string_view name, char (&field)[N]) {
        const bool password = IsPassword(name);
        if (password)
            MarkSeen(kPasswordSetKey);
        const Value* value = Member(name);
        if (value == nullptr)
            return;
        if (!value->IsString()) {
            Fail(PathOf(name), "a text expected");
            return;
        }
        const std::string_view text(value->GetString(), value->GetStringLength());
        if (!IsSettingsText(text)) {
            Fail(PathOf(name), "a text without control characters expected");
            return;
        }
        if (text.size() > N - 1) {
            Fail(PathOf(name), "a text of at most " + std::to_string(N - 1) + " bytes expected");
            return;
        }
        if (password && text.empty())
            return;
        if (password && text != TextOf(field))
            change_.passwordChanged = true;
        SetText(field, text);
    }

  private:
    // `seen` lists the keys fields took from `node`, for CheckKeys; `name` is this frame's step of
    // the path, empty for the root.
    struct Frame {
        const Value* node;
        std::vector<std::string_view> seen;
        std::string name;
    };

    // Only the PASSWORD field directly inside CFG_WEB counts; a PASSWORD field in any other
    // container is read as an ordinary text.
    bool IsPassword(std::string_view name) const {
        return name == kPasswordField && !frames_.empty() && frames_.back().name == kWebSection;
    }

    void MarkSeen(std::string_view name) { frames_.back().seen.push_back(name); }

    // A key is marked as taken only when present, so an absent key is neither read nor refused.
    const Value* Member(std::string_view name) {
        const Value* found = FindIn(*frames_.back().node, name);
        if (found != nullptr)
            MarkSeen(name);
        return found;
    }

    // Two stages: the value must first be a JSON integer the field's type can hold, else a hard
    // fault; then the schema range, clamped to the type's bounds, is checked. For a uint16_t with
    // Range 0-5000, 70000 and -1 fail with "(0-65535)", while 6000 is stored and noted as out of
    // range with "(0-5000)".
    template <typename T>
    void Integer(std::string_view name, T& field, Range range) {
        const Value* value = Member(name);
        if (value == nullptr)
            return;
        constexpr int64_t kLowest = std::numeric_limits<T>::min();
        constexpr int64_t kHighest = std::numeric_limits<T>::max();
        if (!value->IsInt64() || value->GetInt64() < kLowest || value->GetInt64() > kHighest) {
            Fail(PathOf(name), "a whole number " + RangeLabel(kLowest, kHighest) + " expected");
            return;
        }
        field = static_cast<T>(value->GetInt64());
        const int64_t lower = std::max(range.lower, kLowest);
        const int64_t upper = std::min(range.upper, kHighest);
        if (field < lower || field > upper)
            OutOfRange(PathOf(name), "a whole number " + RangeLabel(lower, upper) + " expected");
    }

    // The first key of the current object that no field took.
    void CheckKeys() {
        // Skipped once a fault is recorded, so only the first fault reaches the answer.
        if (fault_)
            return;
        const Frame& frame = frames_.back();
        for (const auto& member : frame.node->GetObject()) {
            const std::string_view key(member.name.GetString(), member.name.GetStringLength());
            if (std::ranges::find(frame.seen, key) == frame.seen.end()) {
                Fail(PathOf(IsValidUtf8(key) ? key : "?"), "unknown field");
                return;
            }
        }
    }

    // Frames root, CFG_AI, AI and 0 with field NAME give "CFG_AI.AI.0.NAME"; the root's empty name
    // is skipped.
    std::string PathOf(std::string_view name) const {
        std::string path;
        for (const Frame& frame : frames_) {
            if (frame.name.empty())
                continue;
            path += frame.name;
            path += '.';
        }
        return path + std::string(name);
    }

    // Only the first out-of-range value is kept, and reading goes on after it.
    void OutOfRange(std::string field, std::string message) {
        if (!change_.outOfRange)
            change_.outOfRange = SettingsBodyFault{std::move(field), std::move(message)};
    }

    // The first fault wins; later calls cannot replace it.
    void Fail(std::string field, std::string message) {
        if (!fault_)
            fault_ = SettingsBodyFault{std::move(field), std::move(message)};
    }

    const Value& settings_;
    SettingsChange& change_;
    std::vector<Frame> frames_;
    std::optional<SettingsBodyFault> fault_;
};

// Exactly eight characters, all hexadecimal digits; from_chars takes both cases, so "00ab12CD"
// gives 0x00ab12cd, and eight digits cannot overflow a uint32_t.
bool ReadCheck(const Value& value, uint32_t& check) {
    if (!value.IsString() || value.GetStringLength() != kCheckDigits)
        return false;
    const char* text = value.GetString();
    const auto result = std::from_chars(text, text + kCheckDigits, check, 16);
    return result.ec == std::errc() && result.ptr == text + kCheckDigits;
}

}  // namespace

std::optional<SettingsBodyFault> ReadSettingsChange(std::string_view body,
                                                    RecorderSettings& settings,
                                                    SettingsChange& change) {
    // The size is checked before parsing, so an oversized body never builds a document.
    if (body.size() > kMaxSettingsBody)
        return SettingsBodyFault{"", "the body is too large"};
    rapidjson::Document document;
    document.Parse<kParseFlags>(body.data(), body.size());
    if (document.HasParseError()) {
        return SettingsBodyFault{
            "", std::string("not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                    " (at byte " + std::to_string(document.GetErrorOffset()) + ")"};
    }
    if (!document.IsObject())
        return SettingsBodyFault{"", "the body is not a JSON object"};
    // Top-level keys are checked first, so a stray key is reported even when the check value is
    // also wrong.
    for (const auto& member : std::as_const(document).GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (key != kCheckKey && key != kSettingsKey)
            return SettingsBodyFault{IsValidUtf8(key) ? std::string(key) : "?", "unknown field"};
    }
    const Value* check = FindIn(document, kCheckKey);
    if (check == nullptr || !ReadCheck(*check, change.check))
        return SettingsBodyFault{std::string(kCheckKey), "eight hexadecimal digits expected"};
    const Value* tree = FindIn(document, kSettingsKey);
    if (tree == nullptr || !tree->IsObject())
        return SettingsBodyFault{std::string(kSettingsKey), "an object expected"};
    // The reader points into `document`, which lives until this function returns, past the whole
    // walk.
    CJsonSettingsReader reader(*tree, change);
    VisitConfigTree(reader, settings);
    return reader.Fault();
}

}  // namespace vantrel
