#pragma once

#include <memory>

#include "io/io.h"

namespace vantrel {

// The I/O object for the connection type of settings (CFG_TYPE COMM); creating it starts its
// unit threads. Shared: samples that refer to it keep it valid after the engine replaced it.
std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings);

}  // namespace vantrel
