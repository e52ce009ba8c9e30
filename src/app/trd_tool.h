/*
 * Declares the vantrel-trd command line: the usage text, the four exit codes RunTrdTool returns
 * and RunTrdTool itself, which the tool's main calls with stdout and stderr.
 */
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace vantrel {

// One text serves both cases: RunTrdTool writes it to err after a wrong command line and to out
// for --help.
inline constexpr std::string_view kTrdToolUsage =
    "Usage: vantrel-trd info FILE\n"
    "       vantrel-trd csv FILE [--enc sjis]\n"
    "       vantrel-trd json FILE\n"
    "Reads a TRD trend file copied off a recorder, with the recorder's own reader.\n"
    "  info   pens, storing rate, number of blocks, events and comments, first and last time\n"
    "  csv    the recording as CSV on standard output, as the recorder's /trend_file.csv\n"
    "         answers it: UTF-8 with a byte order mark, or Shift_JIS with --enc sjis;\n"
    "         RFC 4180 quoting, CR LF line ends; one line per block: Time (local time of\n"
    "         the recorder, yyyy-mm-ddThh:mm:ss.mmm, no zone offset), one column per pen\n"
    "         headed \"AI1 Name [unit]\" (AI and OI in engineering units with the channel's\n"
    "         decimal places, DI and DO 0 or 1), then Events and Comments of the block,\n"
    "         each \"AI1: text\" (comments: the text), joined by \" | \"\n"
    "  json   the file as JSON on standard output, as the recorder's /trend_file.json\n"
    "  --help show this text\n"
    "Exit codes: 0 done; 1 the file could not be opened or is damaged (the reader's error\n"
    "text, such as \"ERROR : Line\", on standard error); 2 wrong command line; 3 the output\n"
    "could not be written.\n";

// Refused (1) covers both a file the reader cannot read and JSON that does not fit the web
// server's capacity; Output (3) is given whenever out fails to flush or write.
inline constexpr int kTrdExitDone = 0;
inline constexpr int kTrdExitRefused = 1;
inline constexpr int kTrdExitUsage = 2;
inline constexpr int kTrdExitOutput = 3;

// Runs one command line (without the program name), writing the result to out and messages to
// err; the exit code.
int RunTrdTool(const std::vector<std::string_view>& arguments, std::FILE* out, std::FILE* err);

}  // namespace vantrel
