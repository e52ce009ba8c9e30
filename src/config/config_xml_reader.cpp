#include "config/config_xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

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
constexpr size_t kDetailPathBytes = 127;    // errorPath and warningPath

// One read of config.xml.
struct ConfigReader {
    XML_Parser parser;
    char text[kTextBytes + 1];
    uint32_t textLength;
    int32_t depth;
    int32_t chunkCount;
    char path[kMaxDepth][kNameBytes];
    RecorderSettings* target;
    const char* lastText;  // the text field written by the last value element
    uint32_t flags;
    char errorPath[kDetailPathBytes + 1];
    char warningPath[kDetailPathBytes + 1];
};

// "<A><B><C>" of the open elements, cut to the detail size.
void RecordPath(const ConfigReader& reader, char (&detail)[kDetailPathBytes + 1]) {
    std::string text;
    for (int i = 0; i < reader.depth; ++i) {
        text += '<';
        text += reader.path[i];
        text += '>';
    }
    SetText(detail, text);
}

// Applies the element that just ended to the record, matching its path against the tree.
class CElementApplier {
  public:
    explicit CElementApplier(ConfigReader& reader) : reader_(reader) {}

    bool Matched() const { return done_; }

    bool Enter(std::string_view name) {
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
        --level_;
    }

    void U16(std::string_view name, uint16_t& field, Range range) {
        if (!IsLeaf(name))
            return;
        const auto value = static_cast<uint16_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper);
    }

    void I16(std::string_view name, int16_t& field, Range range) {
        if (!IsLeaf(name))
            return;
        const auto value = static_cast<int16_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper);
    }

    void U32(std::string_view name, uint32_t& field, Range range) {
        if (!IsLeaf(name))
            return;
        const auto value = static_cast<uint32_t>(ParseConfigInteger(Value()));
        Store(field, value, value >= range.lower && value <= range.upper);
    }

    void F64(std::string_view name, double& field) {
        if (!IsLeaf(name))
            return;
        constexpr double kLimit = 1e10;
        double value = 0.0;
        ParseConfigDouble(Value(), value);  // a refused conversion reads as 0.0
        Store(field, value, value >= -kLimit && value <= kLimit);
    }

    template <typename E>
    void Enum(std::string_view name, E& field) {
        if (!IsLeaf(name))
            return;
        E value{};
        const bool known = EnumFromName(Value(), value);
        Store(field, value, known);
    }

    template <size_t N>
    void Text(std::string_view name, char (&field)[N]) {
        const char* previous = reader_.lastText;
        if (!IsLeaf(name))
            return;
        // An element repeated immediately continues the text of the first.
        if (previous == field) {
            AppendText(field, Value());
        } else {
            SetText(field, Value());
        }
        reader_.lastText = field;
    }

  private:
    bool Next(std::string_view name) const {
        return !done_ && level_ < reader_.depth && name == reader_.path[level_];
    }

    bool IsLeaf(std::string_view name) {
        if (!Next(name) || level_ + 1 != reader_.depth)
            return false;
        done_ = true;
        reader_.lastText = nullptr;
        return true;
    }

    std::string_view Value() const { return {reader_.text, reader_.textLength}; }

    template <typename T>
    void Store(T& field, T value, bool accepted) {
        if (accepted) {
            field = value;
            return;
        }
        if ((reader_.flags & kConfigValueRefused) == 0)
            RecordPath(reader_, reader_.errorPath);
        reader_.flags |= kConfigValueRefused;
    }

    ConfigReader& reader_;
    int level_ = 0;
    bool done_ = false;
};

void ApplyElement(ConfigReader& reader) {
    if (std::string_view(reader.path[0]) != kConfigRootName) {
        reader.flags |= kConfigUnreadable;
        return;
    }
    CElementApplier applier(reader);
    VisitConfigTree(applier, *reader.target);
    if (!applier.Matched()) {
        if ((reader.flags & kConfigUnknownElement) == 0)
            RecordPath(reader, reader.warningPath);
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
    if (reader.depth >= kMaxDepth || length >= kNameBytes) {
        XML_StopParser(reader.parser, XML_FALSE);
        return;
    }
    std::memcpy(reader.path[reader.depth], name, length + 1);
    ++reader.depth;
    ClearText(reader);
    reader.chunkCount = 0;
}

void XMLCALL OnCharacterData(void* user, const XML_Char* data, int length) {
    auto& reader = *static_cast<ConfigReader*>(user);
    const size_t room = kTextBytes - reader.textLength;
    const size_t kept = std::min(static_cast<size_t>(length), room);
    std::memcpy(reader.text + reader.textLength, data, kept);
    reader.textLength += static_cast<uint32_t>(kept);
    reader.text[reader.textLength] = '\0';
    if (++reader.chunkCount > kMaxDeliveries) {
        Trace("failed to XML_Parser_do_command\n");
        XML_StopParser(reader.parser, XML_FALSE);
    }
}

void XMLCALL OnEndElement(void* user, const XML_Char*) {
    auto& reader = *static_cast<ConfigReader*>(user);
    if (reader.depth == 0) {
        XML_StopParser(reader.parser, XML_FALSE);
        return;
    }
    ApplyElement(reader);
    ClearText(reader);
    --reader.depth;
    reader.path[reader.depth][0] = '\0';
}

// Feeds the text to the parser in chunks. The empty final chunk lets expat report a document
// that ends early, including one that never reached its root element.
bool Feed(XML_Parser parser, const char* data, size_t size) {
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

uint32_t ParseConfigXml(ConfigReader& reader, const char* data, size_t size, std::string& detail) {
    static const XML_Memory_Handling_Suite kMemory = {std::malloc, std::realloc, std::free};
    reader.parser = XML_ParserCreate_MM(nullptr, &kMemory, nullptr);
    if (reader.parser == nullptr) {
        Trace("failed to XML_ParserCreate()\n");
        detail = kConfigParseErrorText;
        return kConfigUnreadable;
    }
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(reader.parser, OnCharacterData);
    if (!Feed(reader.parser, data, size))
        reader.flags |= kConfigUnreadable;
    XML_ParserFree(reader.parser);
    reader.parser = nullptr;
    if (reader.depth != 0)
        reader.flags |= kConfigUnreadable;

    if ((reader.flags & kConfigValueRefused) != 0) {
        detail = reader.errorPath;
    } else if ((reader.flags & kConfigUnreadable) != 0) {
        detail = kConfigParseErrorText;
    } else if ((reader.flags & kConfigUnknownElement) != 0) {
        detail = reader.warningPath;
    } else {
        detail.clear();
    }
    return reader.flags;
}

}  // namespace

uint32_t LoadConfigXml(RecorderSettings& settings, const char* data, size_t size,
                       std::string& detail) {
    std::unique_ptr<ConfigReader> reader(new (std::nothrow) ConfigReader{});
    if (!reader) {
        Trace("failed to cfg malloc()\n");
        detail = kConfigParseErrorText;
        return kConfigUnreadable;
    }
    reader->target = &settings;
    uint32_t flags = ParseConfigXml(*reader, data, size, detail);
    if ((flags & kConfigInvalid) == 0 && !ValidateSettings(settings)) {
        detail = kConfigParameterErrorText;
        flags |= kConfigUnreadable;
    }
    return flags;
}

}  // namespace vantrel
