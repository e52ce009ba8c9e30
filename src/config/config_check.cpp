/*
 * Checks config.xml text the way a start-up load would, reading it into a fresh default record
 * that is then dropped, so nothing in force changes.
 */
#include "config/config_check.h"

#include <memory>
#include <string>
#include <vector>

#include "config/config_base.h"
#include "config/config_file.h"
#include "config/config_xml_reader.h"
#include "config/recorder_settings.h"

namespace vantrel {

uint32_t CheckConfigText(const char* data, size_t size, ConfigDetail& detail) {
    const auto settings = MakeDefaultSettings();
    return LoadConfigXml(*settings, data, size, detail);
}

ConfigCheckResult CheckConfigFile(std::string_view path) {
    // An empty path means config.xml in the data folder; any other is used as given.
    const bool absolute = !path.empty();
    const std::string_view name = absolute ? path : kConfigFileName;
    ConfigCheckResult result;
    std::vector<char> text;
    result.file = ReadConfigFile(name, absolute, text);
    if (result.file != ConfigFileStatus::Read) {
        result.flags = kConfigUnreadable;
        result.detail.Add(std::string(to_string(result.file)));
        return result;
    }
    // Empty text keeps zero flags and counts as valid, since a start takes an empty file as
    // defaults.
    if (!text.empty())
        result.flags = CheckConfigText(text.data(), text.size(), result.detail);
    result.valid = (result.flags & kConfigInvalid) == 0;
    return result;
}

}  // namespace vantrel
