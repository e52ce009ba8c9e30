/*
 * Resolves a report channel's source by its CH_TYPE: an AI or OI channel's settings, indexed by
 * CH_NO. A number outside the array is treated like no source. Texts come back as views of the
 * source's settings fields, so they stay valid only as long as that settings record does. Places
 * are clamped to 0..3.
 */
#include "report/report_source.h"

#include "report/report_number.h"

namespace vantrel {
namespace {

template <typename ChannelSettings, int N>
const ChannelSettings* SourceOf(const ChannelSettings (&channels)[N], uint16_t number) {
    // N comes from the array type and bounds the index. The number is unsigned, so only the upper
    // check is needed.
    return number < N ? &channels[number] : nullptr;
}

template <typename ChannelSettings>
ReportChannelTexts TextsOf(const ChannelSettings* source) {
    if (source == nullptr) {
        return {};
    }
    return {source->NAME, source->COMMENT, source->UNIT};
}

}  // namespace

ReportChannelTexts SourceTexts(const RecorderSettings& settings, int32_t reportChannel) {
    const ReportChannelSettings& channel = settings.CFG_REP.CH[reportChannel];
    switch (channel.CH_TYPE) {
        case ReportSource::Ai:
            return TextsOf(SourceOf(settings.CFG_AI, channel.CH_NO));
        case ReportSource::Oi:
            return TextsOf(SourceOf(settings.CFG_OI, channel.CH_NO));
        case ReportSource::None:
            break;
    }
    // None, and any CH_TYPE value not listed, yields empty texts.
    return {};
}

int32_t SourcePlaces(const RecorderSettings& settings, int32_t reportChannel,
                     int32_t placesForNone) {
    const ReportChannelSettings& channel = settings.CFG_REP.CH[reportChannel];
    const int16_t* place = nullptr;
    if (channel.CH_TYPE == ReportSource::Ai) {
        if (const AiSettings* ai = SourceOf(settings.CFG_AI, channel.CH_NO)) {
            place = &ai->PLACE;
        }
    } else if (channel.CH_TYPE == ReportSource::Oi) {
        if (const OiSettings* oi = SourceOf(settings.CFG_OI, channel.CH_NO)) {
            place = &oi->PLACE;
        }
    }
    // A PLACE of 5 reads as 3 and a negative PLACE reads as 0.
    return place != nullptr ? ClampPlaces(*place) : placesForNone;
}

}  // namespace vantrel
