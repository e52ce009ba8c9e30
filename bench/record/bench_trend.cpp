// Figures of the trend pages and TRD files: trend.json for a full buffer (beside RapidJSON writing
// the same document), one incremental poll, and writing and reading TRD files against plain
// writes and reads of the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/trend_api.h"
#include "ratio_report.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"
#include "storage/storage.h"
#include "trend/record_trend.h"
#include "trend/trd_write.h"
#include "trend/trend_channels.h"

#ifdef VANTREL_HAVE_RAPIDJSON
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace vantrel {
namespace {

// Size of every output buffer here, also passed as the byte limit to TrendJson, ReadAsJson and
// ReadWholeFile.
constexpr int32_t kCapacity = 32 * 1024 * 1024;
// Number of blocks pushed into each FullTrend and written by BM_WriteTrdFile50000.
constexpr size_t kFullBuffer = 50000;
constexpr size_t kEventEvery = 25;     // 2,000 events
constexpr size_t kCommentEvery = 100;  // 500 comments

const std::filesystem::path& DataRoot() {
    // Built once, on the first call from any benchmark. It is a folder named with the process id
    // under the temp directory, made the data folder before anything is written.
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("vantrel_bench_trend_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        SetDataFolder(path.string());
        return path;
    }();
    return root;
}

// The index counts tenths of a second from midnight of day 1 of the fixed month. Index 864,001
// gives day 2, 00:00:00 and millisecond 100; every index used here is below 60,000 and stays on
// day 1.
TickRecord Tick(size_t index) {
    TickRecord tick;
    const size_t tenths = index;
    tick.year = 2024;
    tick.month = 5;
    tick.day = 1 + static_cast<uint16_t>(tenths / 864000);
    tick.hour = static_cast<uint16_t>(tenths / 36000 % 24);
    tick.minute = static_cast<uint16_t>(tenths / 600 % 60);
    tick.second = static_cast<uint16_t>(tenths / 10 % 60);
    tick.millisecond = static_cast<uint16_t>(tenths % 10 * 100);
    return tick;
}

std::unique_ptr<PenData> Block(size_t index) {
    auto block = std::make_unique<PenData>();
    block->tick = Tick(index);
    for (int pen = 0; pen < kPenCount; ++pen) {
        // org walks through 0..9999, with pens 331 apart. real is org / 100 plus 0.0004 per pen
        // number, a part that falls below the three decimals the RapidJSON writer keeps.
        block->pens[pen].org = static_cast<int32_t>((index * 7 + pen * 331) % 10000);
        block->pens[pen].real = block->pens[pen].org / 100.0 + 0.0004 * pen;
    }
    // Blocks 0, 25, 50 and so on carry one event each, its channel being the block index modulo
    // 16.
    if (index % kEventEvery == 0) {
        block->events.push_back({"Zone 3 entered from below", 0xFFA500, kTrendKindAi,
                                 static_cast<uint16_t>(index % 16), block->tick});
    }
    return block;
}

// A trend worker that has seen one record (so its settings are known) and holds a full buffer.
struct FullTrend {
    explicit FullTrend(bool withComments = true) : trend(1000) {
        // Called first so the data folder is set before the worker sees its record.
        DataRoot();
        SetDefaults(settings);
        ComputeCheckValues(settings);
        sample.settings = &settings;
        sample.tick = Tick(0);
        record.settings = &settings;
        record.sample = &sample;
        trend.OnRecord(record);
        // One view serves all pushes and comments; comments are keyed by the id the buffer holds
        // for each block.
        CRecordTrend::View view(trend);
        for (size_t i = 0; i < kFullBuffer; ++i) {
            view.Buffer().Push(Block(i));
        }
        // withComments is part of the loop condition, so FullWithoutComments adds no comments.
        for (size_t i = 0; withComments && i < kFullBuffer; i += kCommentEvery) {
            view.Buffer().AddComment(view.Buffer().Block(i).id, 0x00FF00, "checked by operator");
        }
    }
    RecorderSettings settings;
    SampleEntry sample;
    RecordData record;
    CRecordTrend trend;
};

FullTrend& Full() {
    // A function-local static: built once, on first use, outside any timed loop, and shared by
    // every benchmark that asks for it.
    static FullTrend full;
    return full;
}

FullTrend& FullWithoutComments() {
    static FullTrend full(false);
    return full;
}

void BM_TrendJsonFullBuffer(benchmark::State& state) {
    FullTrend& full = Full();
    std::vector<char> buffer(kCapacity);
    int32_t length = 0;
    for (auto _ : state) {
        length = TrendJson("/trend.json", buffer.data(), kCapacity, &full.trend);
        benchmark::DoNotOptimize(length);
    }
    // bytes is the size of one answer, taken from the last pass. Bytes per second follow from it
    // and the iteration count.
    state.counters["bytes"] = length;
    state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_TrendJsonFullBuffer)->Unit(benchmark::kMillisecond);

#ifdef VANTREL_HAVE_RAPIDJSON
// The same document with RapidJSON's writer, reals cut to three decimals by the writer.
void BM_TrendJsonFullBufferRapidJson(benchmark::State& state) {
    // Writes the document TrendJson answers for the full buffer, so main can set the two CPU times
    // side by side.
    FullTrend& full = Full();
    const RecorderSettings& settings = full.settings;
    // Held for the whole run, as the handler holds the lock for its answer.
    CRecordTrend::View view(full.trend);
    const PenDataBuffer& blocks = view.Buffer();
    rapidjson::StringBuffer out;
    out.Reserve(kCapacity);
    size_t length = 0;
    // Time is written as an array of seven numbers, year first and millisecond last.
    auto time = [](rapidjson::Writer<rapidjson::StringBuffer>& w, const TickRecord& t) {
        w.Key("Time");
        w.StartArray();
        for (int v : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) {
            w.Int(v);
        }
        w.EndArray();
    };
    auto color = [](rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key, uint32_t c) {
        char text[16];
        // Writes six lower-case hex digits after '#': 0xFFA500 becomes "#ffa500", with n being 7.
        const int n = std::snprintf(text, sizeof text, "#%06x", c);
        w.Key(key);
        w.String(text, static_cast<rapidjson::SizeType>(n));
    };
    for (auto _ : state) {
        out.Clear();
        // A fresh writer each pass, since one writer takes a single root value.
        rapidjson::Writer<rapidjson::StringBuffer> w(out);
        w.SetMaxDecimalPlaces(3);
        w.StartObject();
        w.Key("Code");
        w.Uint(settings.check.checkTrend);
        w.Key("TotalLength");
        // The whole buffer is sent, so TotalLength and Length are both its size.
        w.Uint(static_cast<unsigned>(blocks.Size()));
        w.Key("Length");
        w.Int(static_cast<int>(blocks.Size()));
        w.Key("continueCode");
        w.Int(-1);
        const CRecordTrend::Monitor& monitor = view.MonitorValues();
        w.Key("Monitor");
        w.StartObject();
        time(w, monitor.tick);
        w.Key("Pen");
        w.StartArray();
        for (int pen = 0; pen < kPenCount; ++pen) {
            w.StartObject();
            color(w, "BarColor", monitor.barColor[pen]);
            w.Key("Org");
            w.Int(monitor.pens[pen].org);
            w.Key("Real");
            w.Double(monitor.pens[pen].real);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        w.Key("Trend");
        w.StartArray();
        // p is the block's place in the buffer, written again as pos for each of its events.
        for (size_t p = 0; p < blocks.Size(); ++p) {
            const PenData& block = blocks.Block(p);
            w.StartObject();
            w.Key("Id");
            w.Uint(block.id);
            time(w, block.tick);
            w.Key("Real");
            w.StartArray();
            for (const PenValue& pen : block.pens) {
                w.Double(pen.real);
            }
            w.EndArray();
            w.Key("Org");
            w.StartArray();
            for (const PenValue& pen : block.pens) {
                w.Int(pen.org);
            }
            w.EndArray();
            w.Key("Event");
            w.StartArray();
            for (const TrendEvent& event : block.events) {
                w.StartObject();
                w.Key("type");
                w.String(KindName(event.kind).data());
                w.Key("ch_no");
                w.Int(event.channel);
                const std::string_view name = ChannelName(settings, event.kind, event.channel);
                const std::string_view comment =
                    ChannelComment(settings, event.kind, event.channel);
                w.Key("ch_name");
                w.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
                w.Key("ch_comment");
                w.String(comment.data(), static_cast<rapidjson::SizeType>(comment.size()));
                color(w, "color", event.color);
                w.Key("pos");
                w.Int(static_cast<int>(p));
                w.Key("message");
                w.String(event.message.c_str(),
                         static_cast<rapidjson::SizeType>(event.message.size()));
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.Key("Comment");
        w.StartArray();
        // The callback returns true for every block it is given, and the block's index becomes
        // pos.
        blocks.ForEachCommented([&](size_t index, const PenData& block) {
            for (const TrendEvent& note : block.comments) {
                w.StartObject();
                color(w, "color", note.color);
                w.Key("pos");
                w.Int(static_cast<int>(index));
                w.Key("message");
                w.String(note.message.c_str(),
                         static_cast<rapidjson::SizeType>(note.message.size()));
                w.EndObject();
            }
            return true;
        });
        w.EndArray();
        w.EndObject();
        length = out.GetSize();
        benchmark::DoNotOptimize(out.GetString());
    }
    state.counters["bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_TrendJsonFullBufferRapidJson)->Unit(benchmark::kMillisecond);
#endif

// A client that holds every block but the newest asks for what is new. Every answer lists all
// comments of the buffer, so the figure is taken with 500 comments and with none.
void PollOneNewBlock(benchmark::State& state, FullTrend& full) {
    // The temporary view is released at the end of this statement. The id is that of the
    // second-newest block, so only the newest block is new to this client.
    const uint32_t id = CRecordTrend::View(full.trend).Buffer().Block(kFullBuffer - 2).id;
    // The request carries the settings' check code and the id, as in /trend.json?code=7&id=49998
    // for code 7 and id 49,998.
    const std::string request =
        "/trend.json?code=" + std::to_string(full.settings.check.checkTrend) +
        "&id=" + std::to_string(id);
    std::vector<char> buffer(kCapacity);
    int32_t length = 0;
    for (auto _ : state) {
        length = TrendJson(request.c_str(), buffer.data(), kCapacity, &full.trend);
        benchmark::DoNotOptimize(length);
    }
    state.counters["bytes"] = length;
}

void BM_TrendJsonPollOneNewBlock(benchmark::State& state) {
    PollOneNewBlock(state, Full());
}
BENCHMARK(BM_TrendJsonPollOneNewBlock)->Unit(benchmark::kMicrosecond);

void BM_TrendJsonPollOneNewBlockNoComments(benchmark::State& state) {
    PollOneNewBlock(state, FullWithoutComments());
}
BENCHMARK(BM_TrendJsonPollOneNewBlockNoComments)->Unit(benchmark::kMicrosecond);

// The same blocks FullTrend pushes, index for index, held in a deque as WriteBlocks takes them.
std::deque<std::unique_ptr<PenData>> Blocks(size_t count) {
    std::deque<std::unique_ptr<PenData>> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(Block(i));
    }
    return blocks;
}

// Path of the file WriteBlocks made, relative to the data folder: folder levels from the record
// speed and the first block's tick, then a name from that tick. Callers put DataRoot() in front of
// it for file_size.
std::string WrittenPath(const RecorderSettings& settings,
                        const std::deque<std::unique_ptr<PenData>>& blocks) {
    const TrdFolderLevels levels = TrdFolder(settings.CFG_REC.SPEED, blocks.front()->tick);
    return MakeFolders(kTrendFolder, levels.year, levels.month, levels.day) +
           TrdFileName(blocks.front()->tick);
}

// Every pass writes the full file again; its size is read once, after the loop.
void BM_WriteTrdFile50000(benchmark::State& state) {
    FullTrend& full = Full();
    const auto blocks = Blocks(kFullBuffer);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CTrdWrite().WriteBlocks(full.settings, blocks));
    }
    state.counters["bytes"] = static_cast<double>(
        std::filesystem::file_size(DataRoot() / WrittenPath(full.settings, blocks)));
}
BENCHMARK(BM_WriteTrdFile50000)->Unit(benchmark::kMillisecond);

// The same bytes written by one plain write through the same durable replacement.
void BM_PlainWriteSameBytes(benchmark::State& state) {
    FullTrend& full = Full();
    const auto blocks = Blocks(kFullBuffer);
    // One real write comes first and is read back, so the plain write uses exactly the bytes of a
    // TRD file.
    CTrdWrite().WriteBlocks(full.settings, blocks);
    const std::string path = WrittenPath(full.settings, blocks);
    std::vector<char> bytes(std::filesystem::file_size(DataRoot() / path));
    ReadWholeFile(path, bytes.data(), static_cast<int64_t>(bytes.size()));
    for (auto _ : state) {
        CStorage out;
        // The same name is used on every pass, so each write replaces the last one.
        out.Open("plain.bin", CStorage::kWrite);
        out.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        benchmark::DoNotOptimize(out.Close());
    }
}
BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMillisecond);

const std::string& File60000() {
    // 60,000 blocks are written once, on first use, with the settings of Full(), which is built
    // here if no benchmark has built it yet.
    static const std::string path = [] {
        const auto blocks = Blocks(60000);
        CTrdWrite().WriteBlocks(Full().settings, blocks);
        return WrittenPath(Full().settings, blocks);
    }();
    return path;
}

void BM_ReadAsJson60000(benchmark::State& state) {
    const std::string& path = File60000();
    std::vector<char> buffer(kCapacity);
    int32_t length = 0;
    for (auto _ : state) {
        // Reads the TRD file and renders it as JSON in buffer; the length from the last pass is
        // reported as bytes.
        length = CTrdWrite().ReadAsJson(path, buffer.data(), kCapacity);
        benchmark::DoNotOptimize(length);
    }
    state.counters["bytes"] = length;
}
BENCHMARK(BM_ReadAsJson60000)->Unit(benchmark::kMillisecond);

void BM_PlainReadSameFile(benchmark::State& state) {
    const std::string& path = File60000();
    std::vector<char> buffer(kCapacity);
    for (auto _ : state) {
        // The baseline: the same file read into the same buffer with nothing converted.
        benchmark::DoNotOptimize(ReadWholeFile(path, buffer.data(), kCapacity));
    }
}
BENCHMARK(BM_PlainReadSameFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using vantrel::bench::Figure;
    using vantrel::bench::kCpuTime;
    // One ratio: the CPU time of our full-buffer JSON over RapidJSON's. Without RapidJSON its run
    // is never reported, so PrintRatios finds no peer and prints no line.
    return vantrel::bench::RunWithRatios(
        argc, argv,
        {{"trend_json_full", Figure{"BM_TrendJsonFullBuffer", kCpuTime},
          Figure{"BM_TrendJsonFullBufferRapidJson", kCpuTime}}});
}
