/*
 * Connects the recording thread to publishing: record callbacks and stored report rows become
 * spool appends whose payloads are built for the sequence numbers the spool assigns. A CPublisher
 * owned here sends the spool from its own thread. The topics, clock and spool are fixed once from
 * the settings. When the spool folder cannot be opened nothing is ever appended, but the publisher
 * is still built, so its status stays readable.
 */
#include "publish/record_publish.h"

#include <chrono>

#include "publish/mosquitto_link.h"
#include "publish/payload.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"
#include "storage/log.h"
#include "trend/trend_instants.h"

namespace vantrel {

int64_t SystemUtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CRecordPublish::CRecordPublish(const PublishSettings& settings, int32_t biasMinutes,
                               std::unique_ptr<CPublishLink> link, CPublisher::Clock clock)
    : settings_(settings),
      biasMinutes_(biasMinutes),
      clock_(clock ? std::move(clock) : CPublisher::Clock(SystemUtcMs)),
      samplesTopic_(PayloadTopic(settings.prefix, settings.recorder, PayloadKind::Samples)),
      eventsTopic_(PayloadTopic(settings.prefix, settings.recorder, PayloadKind::Events)),
      reportsTopic_(PayloadTopic(settings.prefix, settings.recorder, PayloadKind::Reports)),
      spool_(settings.spoolBytes) {
    spoolOpen_ = spool_.Open();
    if (!spoolOpen_) {
        Log("ERROR: publish spool folder " + std::string(kSpoolFolder));
    }
    if (!link) {
        // Built from the copied settings_, which outlive the publisher that owns the link.
        link = std::make_unique<CMosquittoLink>(settings_);
    }
    publisher_ = std::make_unique<CPublisher>(spool_, std::move(link), settings_.url, clock_);
}

CRecordPublish::~CRecordPublish() {
    // The publisher thread reads the spool: it ends first.
    publisher_.reset();
}

void CRecordPublish::OnRecord(const RecordData& record) {
    // Records without settings or a sample are skipped entirely, and so are their events.
    if (!spoolOpen_ || record.settings == nullptr || record.sample == nullptr) {
        return;
    }
    const TickRecord& tick = record.sample->tick;
    // The inverse of the clock's time value: UTC read as local standard time.
    const int64_t utcMs = tick.timeValue - int64_t{biasMinutes_} * 60 * 1000;
    // Off never publishes samples, Tick publishes every record, and Storing publishes only at the
    // instants the recording speed stores.
    const bool sample = settings_.samples == SampleRate::Tick ||
                        (settings_.samples == SampleRate::Storing &&
                         IsStoringInstant(record.settings->CFG_REC.SPEED, tick));
    if (sample) {
        // Append gives the build function the sequence number it assigns, so the payload's item
        // numbers match the spool's; a failed append returns 0 and the record is not published.
        spool_.Append(samplesTopic_, 1, clock_(), [&](uint64_t seq) {
            return SamplesPayload(settings_.recorder, record, utcMs, seq);
        });
    }
    if (settings_.events && !record.events.empty()) {
        // Each event is its own item, so a record with three events takes three consecutive
        // sequence numbers.
        spool_.Append(eventsTopic_, static_cast<uint32_t>(record.events.size()), clock_(),
                      [&](uint64_t seq) {
                          return EventsPayload(settings_.recorder, record.events, utcMs, seq);
                      });
    }
}

void CRecordPublish::OnReportRow(const ReportFrame& frame, int32_t row) {
    if (!spoolOpen_ || !settings_.reports) {
        return;
    }
    // One reading of the clock serves as both the spool time and the row's stored time in the
    // payload.
    const int64_t now = clock_();
    spool_.Append(reportsTopic_, 1, now, [&](uint64_t seq) {
        return ReportPayload(settings_.recorder, frame, row, now, biasMinutes_, seq);
    });
}

void CRecordPublish::OnStart() {
    publisher_->Start();
}

void CRecordPublish::OnStop() {
    // Flushes what the record thread appended when recording stops; the publisher thread keeps
    // running until destruction.
    spool_.Sync();
}

}  // namespace vantrel
