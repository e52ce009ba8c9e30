#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

class CRamfile;

// Folder below the data folder that holds the report JSON files the browser reads.
inline constexpr std::string_view kReportJsonFolder = "RPT_JSON";

// GET /report_dir.json: the sub-folders and files of the folder the parameters name.
int32_t GetReportDir(const char* request, char* buffer, int32_t capacity, void* owner);
// GET /report_file.json: one report JSON file, unchanged; -1 when "file=" is missing, names
// no .json file, names a part that may not be served or cannot be read.
int32_t GetReportFile(const char* request, char* buffer, int32_t capacity, void* owner);

// Registers both handlers with owner as their owner.
void RegisterReportRoutes(CRamfile& routes, void* owner);

}  // namespace vantrel
