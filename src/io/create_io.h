#pragma once

#include <memory>

#include "config/config_base.h"
#include "io/io.h"

namespace vantrel {

// The I/O object for the connection type of settings (CFG_TYPE COMM); creating it starts its
// unit threads. Shared: samples that refer to it keep it valid after the engine replaced it.
std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings);
// The same; LAN units then take their TIMEOUT from the record published at each wait, so that a
// changed TIMEOUT applies without recreating the object (the form above keeps the copy's).
std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings, const CConfigBase& published);

}  // namespace vantrel
