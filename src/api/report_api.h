#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class CRamfile;

// Folder below the data folder that holds the report JSON files the browser reads.
inline constexpr std::string_view kReportJsonFolder = "RPT_JSON";
// Folder levels below it a request can name ("s1=" .. "s5=").
inline constexpr int kReportFolderLevels = 5;

// RPT_JSON followed by the values of "s1=", "s2=", ... up to the first key missing.
std::vector<std::string> ReportFolderLevels(std::string_view request);

// GET /report_dir.json: the sub-folders and files of the folder the parameters name.
int32_t GetReportDir(const char* request, char* buffer, int32_t capacity, void* owner);
// GET /report_file.json: one report JSON file, unchanged; -1 when "file=" is missing, names
// no .json file, leaves RPT_JSON or cannot be read.
int32_t GetReportFile(const char* request, char* buffer, int32_t capacity, void* owner);

// Registers both handlers with owner as their owner.
void RegisterReportRoutes(CRamfile& routes, void* owner);

}  // namespace vantrel
