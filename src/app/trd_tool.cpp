/*
 * Runs the vantrel-trd commands. Parse turns the argument list into a Command, and RunTrdTool
 * sends it to Info, Csv or Json, each of which opens the file through the TRD reader and writes
 * its answer to out. A reader error goes to err as the error's text through Refuse, with exit code
 * 1. Each path that gets to the end finishes in Written, which turns a failed write into exit code
 * 3. Csv streams the conversion in fixed-size pieces, while Info and Json first read the whole
 * file into a TrdImage.
 */
#include "app/trd_tool.h"

#include <memory>
#include <string>

#include "trend/trd_csv.h"
#include "trend/trd_json.h"
#include "trend/trd_reader.h"
#include "trend/trend_instants.h"
#include "web/web_server.h"

namespace vantrel {

using namespace trd;

namespace {

// The parsed command line. name and file are views into the caller's argument vector, so they live
// only as long as it does; when help is set they stay empty.
struct Command {
    std::string_view name;
    std::string_view file;
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool help = false;
};

// Accepts exactly "--help", NAME FILE for info, csv or json, or csv FILE --enc sjis; anything
// else, such as "json FILE --enc sjis" or a fifth argument, is false. Example: {"csv", "a.trd",
// "--enc", "sjis"} takes the early return with ShiftJis.
bool Parse(const std::vector<std::string_view>& arguments, Command& command) {
    if (arguments.size() == 1 && arguments[0] == "--help") {
        command.help = true;
        return true;
    }
    if (arguments.size() < 2) {
        return false;
    }
    command.name = arguments[0];
    command.file = arguments[1];
    if (command.name == "csv" && arguments.size() == 4 && arguments[2] == "--enc" &&
        arguments[3] == "sjis") {
        command.encoding = CsvEncoding::ShiftJis;
        return true;
    }
    return arguments.size() == 2 &&
           (command.name == "info" || command.name == "csv" || command.name == "json");
}

// Writes the reader's error text, without a newline, and gives the exit code for a refused file.
int Refuse(std::FILE* err, TrdError error) {
    std::fwrite(to_string(error).data(), 1, to_string(error).size(), err);
    return kTrdExitRefused;
}

// Flushing first makes a failed buffered write show up in ferror before the exit code is chosen.
int Written(std::FILE* out) {
    return std::fflush(out) == 0 && std::ferror(out) == 0 ? kTrdExitDone : kTrdExitOutput;
}

// Formats the stamp GetStamp reads from a record the way the CSV time column writes it, so info
// and csv show times alike.
std::string TimeText(std::span<const uint8_t> record) {
    return CsvTimeText(GetStamp(record, 0).fields);
}

int Info(std::string_view file, std::FILE* out, std::FILE* err) {
    TrdImage image;
    const TrdError error = ReadTrdFile(file, true, image);
    if (error != TrdError::None) {
        return Refuse(err, error);
    }
    // Counts only comments whose text is not empty, so empty slots within commentNum are not
    // reported.
    uint32_t comments = 0;
    for (uint32_t c = 0; c < image.commentNum; ++c) {
        comments += GetText(image.Comment(c), comment::kText).empty() ? 0 : 1;
    }
    std::fprintf(out, "version: %u\nname: %s\nspeed: %s\nblocks: %u\n",
                 GetU16(image.fileHead, file_head::kFileVer),
                 std::string(GetText(image.head, head::kName1)).c_str(),
                 std::string(SpeedName(GetI16(image.head, head::kSpeed))).c_str(), image.sampleNum);
    // A file with no blocks skips first and last, since Line(sampleNum - 1) would wrap around on
    // an unsigned zero.
    if (image.sampleNum > 0) {
        std::fprintf(out, "first: %s\nlast: %s\n", TimeText(image.Line(0)).c_str(),
                     TimeText(image.Line(image.sampleNum - 1)).c_str());
    }
    std::fprintf(out, "events: %u\ncomments: %u\npens: %d\n", image.eventNum, comments,
                 image.penNum);
    for (int32_t p = 0; p < image.penNum; ++p) {
        const auto& pen = image.penInf[p];
        std::fprintf(out, "  pen %d: %s, places %d\n", GetI16(pen, pen_inf::kPenNum),
                     TrdPenTitle(pen).c_str(), GetI16(pen, pen_inf::kPoint));
    }
    return Written(out);
}

int Csv(std::string_view file, CsvEncoding encoding, std::FILE* out, std::FILE* err) {
    CTrdCsv csv(encoding);
    const TrdError error = csv.Open(file, true);
    if (error != TrdError::None) {
        return Refuse(err, error);
    }
    // One buffer of kStreamPieceSize is reused for every piece: Next fills it and returns its
    // length, 0 at the end and a negative value on error.
    const auto piece = std::make_unique<char[]>(kStreamPieceSize);
    for (;;) {
        const int32_t length = csv.Next(piece.get(), kStreamPieceSize);
        if (length < 0) {
            return Refuse(err, TrdError::Line);  // the file shrank while it was read
        }
        if (length == 0) {
            return Written(out);
        }
        // A short write returns exit code 3 at once, with nothing written to err.
        if (std::fwrite(piece.get(), 1, static_cast<size_t>(length), out) !=
            static_cast<size_t>(length)) {
            return kTrdExitOutput;
        }
    }
}

int Json(std::string_view file, std::FILE* out, std::FILE* err) {
    TrdImage image;
    const TrdError error = ReadTrdFile(file, true, image);
    if (error != TrdError::None) {
        return Refuse(err, error);
    }
    // The capacity the web server gives trend_file.json, so the tool answers what it would.
    const auto text = std::make_unique_for_overwrite<char[]>(kVirtualFileCapacity);
    const int32_t length = TrdImageToJson(image, text.get(), kVirtualFileCapacity);
    // A negative length means the JSON did not fit in that capacity; it is reported as the
    // JsonCapacity error rather than cut short.
    if (length < 0) {
        return Refuse(err, TrdError::JsonCapacity);
    }
    // The fwrite result is not checked here; Written sees a failed write through ferror.
    std::fwrite(text.get(), 1, static_cast<size_t>(length), out);
    std::fputc('\n', out);
    return Written(out);
}

}  // namespace

// A parse failure prints the usage to err with exit code 2, while --help prints it to out and
// counts as done. Any command that is neither info nor csv is json, which Parse has already made
// sure of.
int RunTrdTool(const std::vector<std::string_view>& arguments, std::FILE* out, std::FILE* err) {
    Command command;
    if (!Parse(arguments, command)) {
        std::fwrite(kTrdToolUsage.data(), 1, kTrdToolUsage.size(), err);
        return kTrdExitUsage;
    }
    if (command.help) {
        std::fwrite(kTrdToolUsage.data(), 1, kTrdToolUsage.size(), out);
        return Written(out);
    }
    if (command.name == "info") {
        return Info(command.file, out, err);
    }
    if (command.name == "csv") {
        return Csv(command.file, command.encoding, out, err);
    }
    return Json(command.file, out, err);
}

}  // namespace vantrel
