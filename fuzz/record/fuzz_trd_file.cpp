// TRD files come from the data folder, where the viewer program and users may put anything: the
// reader, its JSON and CSV views and the comment rewrite must stop cleanly on every byte
// sequence.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/data_folder.h"
#include "trend/trd_csv.h"
#include "trend/trd_json.h"
#include "trend/trd_reader.h"
#include "trend/trd_write.h"

namespace {

constexpr int32_t kJsonCapacity = 8 * 1024 * 1024;
constexpr int32_t kCsvPiece = 4096;
constexpr const char* kPath = "TREND/fuzz.TRD";

const std::filesystem::path& Scratch() {
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("vantrel_fuzz_trd_" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "TREND");
        vantrel::SetDataFolder(path.string());
        return path;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<char> json(kJsonCapacity);
    vantrel::TrdMemorySource source({data, size});
    vantrel::TrdImage image;
    if (vantrel::ReadTrdImage(source, image) != vantrel::TrdError::None) {
        return 0;
    }
    vantrel::TrdImageToJson(image, json.data(), kJsonCapacity);

    // Files the reader accepts also go through the rewrite and are read back.
    {
        std::ofstream out(Scratch() / kPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A file the reader accepts exports to its last line, in either encoding.
    for (auto encoding : {vantrel::CsvEncoding::Utf8, vantrel::CsvEncoding::ShiftJis}) {
        vantrel::CTrdCsv csv(encoding);
        if (csv.Open(kPath, false) != vantrel::TrdError::None) {
            __builtin_trap();
        }
        int32_t length = 0;
        while ((length = csv.Next(json.data(), kCsvPiece)) > 0) {
        }
        if (length < 0) {
            __builtin_trap();
        }
    }
    const int32_t pos = size > 0 ? data[size - 1] % 4 : 0;
    vantrel::CTrdWrite writer;
    if (writer.AddCommentToFile(kPath, pos, 0x123456, "fuzz")) {
        if (writer.ReadAsJson(kPath, json.data(), kJsonCapacity) < 0 &&
            writer.LastError() != vantrel::TrdError::JsonCapacity) {
            __builtin_trap();  // an amended file must always read back
        }
    }
    return 0;
}
