/*
 * Reads config.xml into a settings record with expat, applying each element that passes the schema
 * tree and collecting the reasons for refusals in a ConfigDetail. The start handler pushes each
 * element name onto a fixed path stack and clears the text buffer, and character data accumulates
 * there up to a limit. The end handler applies the finished element by walking VisitConfigTree
 * with a matcher that follows the path stack level by level. Handlers stop the parser on depth,
 * name length, entity and fragmentation limits; the stop reason is reported once the parse
 * returns. LoadConfigXml then runs the record's own checks unless the flags hold kConfigInvalid.
 */
#include "config/config_xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "config/config_fault.h"
#include "config/config_schema.h"
#include "config/config_values.h"
#include "config/settings_text.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

constexpr size_t kTextBytes = 4096;         // character data kept per element
constexpr int kMaxDepth = 9;                // open elements
constexpr size_t kNameBytes = 32;           // element name plus terminator
constexpr int kMaxDeliveries = 1000;        // character-data deliveries per element
constexpr size_t kChunkBytes = 256 * 1024;  // bytes handed to the parser at a time
// The byte limit of a path in a fault text; OpenPath cuts longer paths with Utf8PrefixLength.
constexpr size_t kDetailPathBytes = 127;    // element paths in the detail text

// One read of config.xml.
struct ConfigReader {
    XML_Parser parser;
    // The extra byte holds the terminator that OnCharacterData writes after every piece.
    char text[kTextBytes + 1];
    uint32_t textLength;
    int32_t depth;
    // Counts character-data pieces since the current element started; OnStartElement resets it.
    int32_t chunkCount;
    // path[0] is the root. Only the first `depth` entries are open elements.
    char path[kMaxDepth][kNameBytes];
    RecorderSettings* target;
    const char* lastText;  // the text field written by the last value element
    // Accumulates kConfigUnreadable, kConfigValueRefused and kConfigUnknownElement over the read.
    uint32_t flags;
    ConfigDetail* detail;
    bool parseFaultNamed;    // the fault that made the file unreadable is in `detail`
    std::string stopReason;  // why a handler stopped the parser
    // The position at the first Stop, taken while the parser still exists.
    XML_Size stopLine;
    XML_Size stopColumn;
};

// "<A><B><C>" of the open elements, cut to the detail size.
std::string OpenPath(const ConfigReader& reader) {
    std::string text;
    for (int i = 0; i < reader.depth; ++i) {
        text += '<';
        text += reader.path[i];
        text += '>';
    }
    text.resize(Utf8PrefixLength(text, kDetailPathBytes));
    return text;
}

std::string LineOf(XML_Size line) {
    return "line " + std::to_string(line);
}

std::string Position(XML_Size line, XML_Size column) {
    // expat counts columns from 0; editors count them from 1.
    return LineOf(line) + ", column " + std::to_string(column + 1);
}

void AddParseFault(ConfigReader& reader, std::string_view where, std::string_view reason) {
    // Any parse fault makes the whole file unreadable. parseFaultNamed keeps ParseConfigXml from
    // adding a second, generic fault.
    reader.flags |= kConfigUnreadable;
    reader.parseFaultNamed = true;
    std::string fault(kConfigParseErrorText);
    fault += ": ";
    fault += where;
    fault += ": ";
    fault += reason;
    reader.detail->Add(std::move(fault));
}

// Ends the parse from a handler; the reason and the position are reported once it returns.
void Stop(ConfigReader& reader, std::string reason) {
    // Only the first reason and position are kept, so a later Stop cannot replace the cause.
    if (reader.stopReason.empty()) {
        reader.stopReason = std::move(reason);
        reader.stopLine = XML_GetCurrentLineNumber(reader.parser);
        reader.stopColumn = XML_GetCurrentColumnNumber(reader.parser);
    }
    // XML_FALSE makes the stop final; XML_ParseBuffer then returns an error, which Feed passes on
    // as false.
    XML_StopParser(reader.parser, XML_FALSE);
}

std::string RangeText(Range range) {
    return std::to_string(range.lower) + ".." + std::to_string(range.upper);
}

// Applies the element that just ended to the record, matching its path against the tree.
class CElementApplier {
  public:
    // level_ is the depth of the path matched so far. Each visitor call compares its name with
    // path[level_] and descends only on a match. done_ is set at the single node whose depth
    // equals the open depth, so the rest of the walk does nothing.
    explicit CElementApplier(ConfigReader& reader) : reader_(reader) {}

    bool Matched() const { return done_; }

    // The end tag of a container counts as a match that stores nothing; returning false skips its
    // children.
    bool Enter(std::string_view name, CheckFeed = {}) {
        if (!Next(name))
            return false;
        if (level_ + 1 == reader_.depth) {
            done_ = true;  // a container carries no value
            return false;
        }
        ++level_;
        return true;
    }

    void Leave() { --level_; }

    template <typename F>
    void Each(std::string_view base, int count, F body) {
        // With base "AI" and count 16, "AI3" runs body(3) one level down; "AI16", "AI3x" and "AIX"
        // match nothing.
        if (done_ || level_ >= reader_.depth)
            return;
        const std::string_view name = reader_.path[level_];
        if (!name.starts_with(base))
            return;
        const int index = ParseEntryIndex(name.substr(base.size()), count);
        if (index < 0)
            return;
        if (level_ + 1 == reader_.depth) {
            done_ = true;
            return;
        }
        ++level_;
        body(index);
        // Restores the level, so the next sibling in the walk is compared against the same path
        // element.
        --level_;
    }

    void U16(std::string_view name, uint16_t& field, Range range, CheckImage = {}) {
        if (!IsLeaf(name))
            return;
        // The wrapped integer is cut to 16 bits before the range check, so "65537" is checked as
        // 1.
        const auto value = static_cast<uint16_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper,
              [range] { return RangeText(range); });
    }

    void I16(std::string_view name, int16_t& field, Range range) {
        if (!IsLeaf(name))
            return;
        // "-1" becomes int16 -1, which a 0..3 range such as kPlace refuses.
        const auto value = static_cast<int16_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper,
              [range] { return RangeText(range); });
    }

    void U32(std::string_view name, uint32_t& field, Range range) {
        if (!IsLeaf(name))
            return;
        const auto value = static_cast<uint32_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper,
              [range] { return RangeText(range); });
    }

    void F64(std::string_view name, double& field) {
        if (!IsLeaf(name))
            return;
        double value = 0.0;
        ParseConfigDouble(Value(), value);  // a refused conversion reads as 0.0
        // A NaN fails both comparisons and is refused, and so is a negative infinity.
        Store(field, value, value >= -schema::kValueLimit && value <= schema::kValueLimit,
              [] { return std::string("a number in -1e10..1e10"); });
    }

    template <typename E>
    void Enum(std::string_view name, E& field) {
        if (!IsLeaf(name))
            return;
        E value{};
        // A name outside the enumeration is refused. The list of accepted names is built only in
        // that case.
        const bool known = EnumFromName(Value(), value);
        Store(field, value, known, [] { return JoinedNames(EnumNames<E>()); });
    }

    template <size_t N>
    void Text(std::string_view name, char (&field)[N]) {
        // Read before IsLeaf, because IsLeaf clears lastText on every matched leaf.
        const char* previous = reader_.lastText;
        if (!IsLeaf(name))
            return;
        // An element repeated immediately continues the text of the first.
        if (previous == field) {
            AppendText(field, Value());
        } else {
            SetText(field, Value());
        }
        // Any other matched leaf clears lastText in IsLeaf, so a repeat that follows one starts
        // the text anew.
        reader_.lastText = field;
    }

  private:
    bool Next(std::string_view name) const {
        // Fails once done_ is set, so at most one node of the walk matches each ended element.
        return !done_ && level_ < reader_.depth && name == reader_.path[level_];
    }

    bool IsLeaf(std::string_view name) {
        // Only a name at the deepest open level carries a value; a match higher up is a container,
        // handled by Enter or Each.
        if (!Next(name) || level_ + 1 != reader_.depth)
            return false;
        done_ = true;
        reader_.lastText = nullptr;
        return true;
    }

    std::string_view Value() const { return {reader_.text, reader_.textLength}; }

    // `accepted` describes the accepted values; it is only asked when the value is refused.
    template <typename T, typename Describe>
    void Store(T& field, T value, bool valid, Describe accepted) {
        if (valid) {
            field = value;
            return;
        }
        // A refused value leaves the field as it was before the read.
        reader_.flags |= kConfigValueRefused;
        // The current line is that of the end tag, where the value ends, as ConfigFault expects.
        reader_.detail->Add(RefusedValue(OpenPath(reader_), Value(), accepted()),
                            XML_GetCurrentLineNumber(reader_.parser));
    }

    ConfigReader& reader_;
    int level_ = 0;
    bool done_ = false;
};

void ApplyElement(ConfigReader& reader) {
    // The root name is checked at every end tag, and parseFaultNamed makes a wrong root reported
    // only once.
    if (std::string_view(reader.path[0]) != kConfigRootName) {
        if (!reader.parseFaultNamed) {
            AddParseFault(reader, LineOf(XML_GetCurrentLineNumber(reader.parser)),
                          "the root element is <" + std::string(reader.path[0]) + ">, not <" +
                              std::string(kConfigRootName) + ">");
        }
        return;
    }
    CElementApplier applier(reader);
    VisitConfigTree(applier, *reader.target);
    // Only the first unmatched path is kept in `ignored`; later ones just keep the flag set.
    if (!applier.Matched()) {
        if ((reader.flags & kConfigUnknownElement) == 0)
            reader.detail->ignored = OpenPath(reader);
        reader.flags |= kConfigUnknownElement;
    }
}

void ClearText(ConfigReader& reader) {
    reader.text[0] = '\0';
    reader.textLength = 0;
}

void XMLCALL OnStartElement(void* user, const XML_Char* name, const XML_Char**) {
    auto& reader = *static_cast<ConfigReader*>(user);
    const size_t length = std::strlen(name);
    // Checked before the copy, because `path` has room for only kMaxDepth names.
    if (reader.depth >= kMaxDepth) {
        Stop(reader, "elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    if (length >= kNameBytes) {
        Stop(reader, "an element name of " + std::to_string(kNameBytes) + " bytes or more");
        return;
    }
    // Copies the terminator too; length is below kNameBytes, so it fits.
    std::memcpy(reader.path[reader.depth], name, length + 1);
    ++reader.depth;
    // Text before a child's start tag is dropped, so only a leaf's own text reaches ApplyElement.
    ClearText(reader);
    reader.chunkCount = 0;
}

void XMLCALL OnCharacterData(void* user, const XML_Char* data, int length) {
    auto& reader = *static_cast<ConfigReader*>(user);
    // Text beyond kTextBytes is dropped without a fault; the terminator uses the extra byte of
    // `text`.
    const size_t room = kTextBytes - reader.textLength;
    const size_t kept = std::min(static_cast<size_t>(length), room);
    std::memcpy(reader.text + reader.textLength, data, kept);
    reader.textLength += static_cast<uint32_t>(kept);
    reader.text[reader.textLength] = '\0';
    if (++reader.chunkCount > kMaxDeliveries) {
        Trace("failed to XML_Parser_do_command\n");
        Stop(reader, "more than " + std::to_string(kMaxDeliveries) +
                         " pieces of character data in one element");
    }
}

void XMLCALL OnEndElement(void* user, const XML_Char*) {
    auto& reader = *static_cast<ConfigReader*>(user);
    // Keeps the depth from going below zero in the decrement further down.
    if (reader.depth == 0) {
        Stop(reader, "an end tag without its start tag");
        return;
    }
    // Applied before the pop, because the applier matches the full open path including this
    // element.
    ApplyElement(reader);
    // Parent text that follows this end tag starts empty, and the parent's own end tag finds only
    // that text.
    ClearText(reader);
    --reader.depth;
    reader.path[reader.depth][0] = '\0';
}

// Entities can read other files into a value (external ones) or multiply a few bytes into
// gigabytes (nested internal ones); config.xml needs neither.
void XMLCALL OnEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
    Stop(*static_cast<ConfigReader*>(user), "entity declarations are not accepted");
}

// A reference to an entity the parser could not see declared (one of an external document type)
// would otherwise vanish from the value without a word.
void XMLCALL OnSkippedEntity(void* user, const XML_Char*, int) {
    Stop(*static_cast<ConfigReader*>(user), "a reference to an undeclared entity");
}

// Feeds the text to the parser in chunks. The empty final chunk lets expat report a document
// that ends early, including one that never reached its root element.
bool Feed(XML_Parser parser, const char* data, size_t size) {
    // XML_GetBuffer and XML_ParseBuffer take an int, and chunks of at most kChunkBytes keep the
    // casts in range.
    for (size_t offset = 0; offset < size;) {
        const size_t chunk = std::min(kChunkBytes, size - offset);
        void* buffer = XML_GetBuffer(parser, static_cast<int>(chunk));
        if (buffer == nullptr)
            return false;
        std::memcpy(buffer, data + offset, chunk);
        if (XML_ParseBuffer(parser, static_cast<int>(chunk), XML_FALSE) != XML_STATUS_OK) {
            return false;
        }
        offset += chunk;
    }
    return XML_ParseBuffer(parser, 0, XML_TRUE) == XML_STATUS_OK;
}

uint32_t ParseConfigXml(ConfigReader& reader, const char* data, size_t size) {
    // A null encoding lets expat take it from the document, and a null separator leaves namespace
    // processing off.
    static const XML_Memory_Handling_Suite kMemory = {std::malloc, std::realloc, std::free};
    reader.parser = XML_ParserCreate_MM(nullptr, &kMemory, nullptr);
    if (reader.parser == nullptr) {
        Trace("failed to XML_ParserCreate()\n");
        reader.detail->Add(std::string(kConfigParseErrorText) + ": no parser");
        return kConfigUnreadable;
    }
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(reader.parser, OnCharacterData);
    XML_SetEntityDeclHandler(reader.parser, OnEntityDeclaration);
    XML_SetSkippedEntityHandler(reader.parser, OnSkippedEntity);
    if (!Feed(reader.parser, data, size)) {
        // A handler's own reason is preferred, because after XML_StopParser expat would only
        // report the parse as aborted.
        if (!reader.stopReason.empty()) {
            AddParseFault(reader, Position(reader.stopLine, reader.stopColumn), reader.stopReason);
        } else {
            AddParseFault(reader,
                          Position(XML_GetCurrentLineNumber(reader.parser),
                                   XML_GetCurrentColumnNumber(reader.parser)),
                          XML_ErrorString(XML_GetErrorCode(reader.parser)));
        }
    }
    XML_ParserFree(reader.parser);
    reader.parser = nullptr;
    // Elements still open, as after a stop in the middle of the document, also make the file
    // unreadable.
    if (reader.depth != 0)
        reader.flags |= kConfigUnreadable;
    // An unreadable file therefore always carries at least this generic fault.
    if ((reader.flags & kConfigUnreadable) != 0 && !reader.parseFaultNamed)
        reader.detail->Add(std::string(kConfigParseErrorText));
    return reader.flags;
}

}  // namespace

uint32_t LoadConfigXml(RecorderSettings& settings, const char* data, size_t size,
                       ConfigDetail& detail) {
    // Resets detail, so a reused one carries no faults from an earlier read.
    detail = {};
    // ConfigReader{} value-initializes every field, so depth, flags and buffers start at zero.
    // With nothrow, a failed allocation becomes a fault instead of an exception.
    std::unique_ptr<ConfigReader> reader(new (std::nothrow) ConfigReader{});
    if (!reader) {
        Trace("failed to cfg malloc()\n");
        detail.Add(std::string(kConfigParseErrorText) + ": out of memory");
        return kConfigUnreadable;
    }
    reader->target = &settings;
    reader->detail = &detail;
    uint32_t flags = ParseConfigXml(*reader, data, size);
    // The record as a whole is checked only when no kConfigInvalid bit is set. Any fault found
    // there also marks the file unreadable.
    if ((flags & kConfigInvalid) == 0) {
        std::vector<std::string> faults = SettingsFaults(settings);
        if (!faults.empty())
            flags |= kConfigUnreadable;
        for (std::string& fault : faults)
            detail.Add(std::move(fault));
    }
    return flags;
}

}  // namespace vantrel
