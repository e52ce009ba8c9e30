#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// While CStorage writes a file, its bytes live in a hidden file in the same folder, named
// ".<name>.tmp-<pid>-<n>" after the writing process and a counter of that process.

// A fresh temporary path for the file at path.
std::string TempPathFor(const std::string& path);

// The id of the process that made the temporary file of that bare name, or 0 when the name is
// not one this program makes.
pid_t TempFileOwner(std::string_view name);

// Removes the temporary files below the data folder whose process no longer runs: those a
// crash or a kill left in the middle of a write. Files of running processes and all other
// files stay; links to folders are not followed. Returns how many were removed.
int32_t RemoveStaleTempFiles();

}  // namespace vantrel
