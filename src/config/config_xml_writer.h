#pragma once

#include <string>
#include <string_view>

#include "config/recorder_settings.h"

namespace vantrel {

// The whole config.xml text of a record: declaration line, then the element tree, one element
// per line, CR LF line ends, two spaces of indentation per level.
std::string WriteConfigXml(const RecorderSettings& settings);

// Appends `text` escaped for element content. Bytes that XML 1.0 cannot carry (control bytes
// other than TAB, LF and CR, malformed UTF-8) are left out or replaced by '?', so that every file
// written reads back.
void AppendXmlEscaped(std::string& out, std::string_view text);

}  // namespace vantrel
