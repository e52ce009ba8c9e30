/*
 * Exports the trend worker's buffer as CSV lines, a piece at a time. The constructor holds the
 * worker's lock through a View while it does two things: it fixes the columns from the settings in
 * force, and it fixes the export range as the oldest held block's id and the number of blocks
 * held. Each Produce call takes the lock again and finds the next due block by its id. It then
 * emits up to kLinesPerFill lines and moves nextId_ and remaining_ on, so those two fields carry
 * the position from one call to the next.
 */
#include "trend/buffer_csv.h"

#include <algorithm>

#include "trend/record_trend.h"
#include "trend/trd_write.h"
#include "trend/trend_channels.h"

namespace vantrel {

CBufferCsv::CBufferCsv(CRecordTrend& trend, CsvEncoding encoding)
    : CCsvStream(encoding), trend_(trend) {
    CRecordTrend::View view(trend_);
    const RecorderSettings* settings = view.Settings();
    // Before the first record there are no settings, so no columns are made and remaining_ stays
    // 0. Produce then reports Done at once, and the name stays trend.csv.
    if (settings == nullptr) {
        return;
    }
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenSettings& p = settings->CFG_PEN[pen];
        const auto kind = static_cast<int32_t>(p.CH_TYPE);
        const uint32_t c = p.CH_NO;
        // A channel number past its table makes the pen a state column with 0 places and no unit,
        // just like a DI or DO pen. This way CFG_AI and CFG_OI are only indexed in range.
        const bool ai = p.CH_TYPE == PenSource::Ai && c < static_cast<uint32_t>(kAiCount);
        const bool oi = p.CH_TYPE == PenSource::Oi && c < static_cast<uint32_t>(kOiCount);
        if (p.CH_TYPE == PenSource::None) {
            continue;
        }
        const std::string_view unit = ai   ? SettingsText(settings->CFG_AI[c].UNIT)
                                      : oi ? SettingsText(settings->CFG_OI[c].UNIT)
                                           : std::string_view{};
        columns_.push_back({pen, !ai && !oi,
                            ai   ? settings->CFG_AI[c].PLACE
                            : oi ? settings->CFG_OI[c].PLACE
                                 : 0,
                            CsvPenTitle(ChannelLabel(KindName(kind), static_cast<int32_t>(c) + 1),
                                        ChannelName(*settings, kind, c), unit)});
    }
    // Only the blocks held now are due: remaining_ counts them and nextId_ starts at the oldest.
    const PenDataBuffer& buffer = view.Buffer();
    if (!buffer.Empty()) {
        nextId_ = buffer.Block(0).id;
        remaining_ = static_cast<uint32_t>(buffer.Size());
        name_ = CsvFileName(TrdFileName(buffer.Block(0).tick));
    }
}

void CBufferCsv::Heading(CCsvLine& line) {
    for (const Column& column : columns_) {
        line.AddText(column.title);
    }
}

CCsvStream::Fill CBufferCsv::Produce() {
    CRecordTrend::View view(trend_);
    const PenDataBuffer& buffer = view.Buffer();
    if (remaining_ == 0 || buffer.Empty()) {
        return Fill::Done;
    }
    // Ids count up by one per block, so the distance from the oldest held block finds the next
    // one; a negative distance means blocks went before their turn.
    auto offset = static_cast<int32_t>(nextId_ - buffer.Block(0).id);
    // Example: nextId_ 105 with the oldest held id 108 gives offset -3, so three due blocks are
    // skipped; remaining_ 10 becomes 7 and export resumes at id 108.
    if (offset < 0) {
        const auto gone = static_cast<uint32_t>(-static_cast<int64_t>(offset));
        if (gone >= remaining_) {
            return Fill::Done;
        }
        remaining_ -= gone;
        nextId_ += gone;
        offset = 0;
    }
    const auto start = static_cast<size_t>(offset);
    if (start >= buffer.Size() || buffer.Block(start).id != nextId_) {
        return Fill::Done;
    }
    // Example: remaining_ 5 with 3 blocks held from start gives 3 lines, or fewer if kLinesPerFill
    // is smaller.
    const auto count =
        static_cast<uint32_t>(std::min<size_t>({kLinesPerFill, remaining_, buffer.Size() - start}));
    for (uint32_t i = 0; i < count; ++i) {
        const PenData& block = buffer.Block(start + i);
        const TickRecord& t = block.tick;
        CCsvLine line;
        line.AddTime({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond});
        for (const Column& column : columns_) {
            const PenValue& value = block.pens[static_cast<size_t>(column.pen)];
            if (column.state) {
                line.AddState(value.org != 0);
            } else {
                line.AddFixed(value.real, column.places);
            }
        }
        // Two trailing fields follow the pens: first the events, labelled with their 1-based
        // channel, then the comments without a label, skipping empty ones.
        std::string notes;
        for (const TrendEvent& event : block.events) {
            AppendCsvNote(notes, ChannelLabel(KindName(event.kind), event.channel + 1),
                          event.message);
        }
        line.AddText(notes);
        notes.clear();
        for (const TrendEvent& note : block.comments) {
            if (!note.message.empty()) {
                AppendCsvNote(notes, {}, note.message);
            }
        }
        line.AddText(notes);
        Emit(line);
    }
    nextId_ += count;
    remaining_ -= count;
    return remaining_ > 0 ? Fill::More : Fill::Done;
}

}  // namespace vantrel
