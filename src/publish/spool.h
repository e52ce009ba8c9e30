#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "publish/spool_record.h"
#include "storage/thread_annotations.h"

namespace vantrel {

// The folder of the spool below the data folder.
inline constexpr std::string_view kSpoolFolder = "SPOOL";

// What the spool holds that the broker has not acknowledged yet.
struct SpoolDepth {
    int64_t messages = 0;
    int64_t bytes = 0;
    int64_t oldestMs = 0;  // when the oldest of them was spooled; 0 when there is none
    uint64_t dropped = 0;  // items dropped by the full policy since the spool was opened
};

// The disk-backed store-and-forward queue of the publisher. Messages are appended to segment
// files in the spool folder and leave it only in order: the "acknowledged up to" mark moves
// over a message once it and every message before it were acknowledged. Every item of every
// message takes the next number of one sequence that never repeats, across restarts too:
// numbers are taken when their message is written.
//
// Full policy: when a message would take the files past the size limit, the oldest segment is
// dropped whole, acknowledged or not, and its items are counted in SpoolDepth::dropped.
//
// The last acknowledged messages stay readable for a while (kRetainedMessages): a broker that
// dies right after acknowledging may not have passed them on, so the publisher sends them once
// more after a lost link (consumers drop the duplicates).
//
// The record thread appends (bounded work: one write, sometimes a new segment or a dropped
// one); the publisher thread reads, acknowledges and syncs. One lock guards the state; disk
// flushes and the mark file are written outside it.
class CSpool {
  public:
    // About ten seconds of live messages at one sample and a few events per 100 ms tick.
    static constexpr size_t kRetainedMessages = 128;

    // maxBytes bounds the segment files together; a segment holds a sixteenth of it.
    explicit CSpool(int64_t maxBytes);
    CSpool(const CSpool&) = delete;
    CSpool& operator=(const CSpool&) = delete;
    ~CSpool();

    // Opens the spool folder of the data folder, creating it owner-only: drops a torn record at
    // the end of a segment (a recorder killed while writing), forgets acknowledged segments and
    // resumes the sequence after the highest number ever spooled. False when the folder cannot
    // be used.
    bool Open() EXCLUDES(lock_);

    // Writes one message of count items numbered from the returned first number; build makes
    // the payload for that first number. 0 when the message could not be written (its numbers
    // are not taken then); the first of a run of failed writes logs "FILE ERROR (segment)".
    uint64_t Append(std::string_view topic, uint32_t count, int64_t nowMs,
                    const std::function<std::string(uint64_t firstSeq)>& build) EXCLUDES(lock_);

    // The oldest unacknowledged message whose items end at or after seq. False when none.
    bool Read(uint64_t seq, SpoolMessage& message) EXCLUDES(lock_);
    // The first number that is neither acknowledged nor dropped.
    uint64_t FirstUnacknowledged() const EXCLUDES(lock_);
    // The first number of the retained acknowledged messages, else FirstUnacknowledged().
    uint64_t FirstRetained() const EXCLUDES(lock_);
    // The broker took the items firstSeq..lastSeq. Acknowledgements may come in any order; the
    // mark waits for the earliest.
    void Acknowledge(uint64_t firstSeq, uint64_t lastSeq) EXCLUDES(lock_);
    // Flushes written records to disk, persists the mark and deletes spent segments. Called by
    // the publisher about once a second and at stop.
    void Sync() EXCLUDES(lock_);

    SpoolDepth Depth() const EXCLUDES(lock_);
    uint64_t NextSeq() const EXCLUDES(lock_);

  private:
    struct Segment {
        uint64_t id;  // the first number written to it; names its file
        int64_t bytes;
        uint64_t lastSeq;
    };
    struct Entry {
        uint64_t segment;
        int64_t offset;
        int64_t length;
        uint64_t firstSeq;
        uint64_t lastSeq;
        int64_t spooledMs;
    };

    std::string SegmentPath(uint64_t id) const;
    void LoadSegment(const std::string& path, uint64_t id) REQUIRES(lock_);
    bool StartSegment(uint64_t id) REQUIRES(lock_);
    void DropOldestSegment() REQUIRES(lock_);
    void WriteFailed(uint64_t segment) REQUIRES(lock_);
    void AdvanceMark() REQUIRES(lock_);
    void CloseActive() REQUIRES(lock_);

    const int64_t maxBytes_;
    const int64_t segmentBytes_;
    std::string folder_;  // absolute, ending with a separator

    mutable Mutex lock_;
    std::deque<Segment> segments_ GUARDED_BY(lock_);
    std::deque<Entry> entries_ GUARDED_BY(lock_);   // unacknowledged messages, oldest first
    std::deque<Entry> retained_ GUARDED_BY(lock_);  // the latest acknowledged, oldest first
    std::map<uint64_t, uint64_t> ackedAhead_ GUARDED_BY(lock_);  // first -> last, beyond mark_
    int activeFd_ GUARDED_BY(lock_) = -1;          // the newest segment, open for appending
    std::vector<int> unsynced_ GUARDED_BY(lock_);  // closed segments' descriptors to flush
    bool dirty_ GUARDED_BY(lock_) = false;
    bool writeFailing_ GUARDED_BY(lock_) = false;
    int64_t totalBytes_ GUARDED_BY(lock_) = 0;
    int64_t unackedBytes_ GUARDED_BY(lock_) = 0;
    uint64_t mark_ GUARDED_BY(lock_) = 0;  // every number up to it is acknowledged or dropped
    uint64_t persistedMark_ GUARDED_BY(lock_) = 0;
    uint64_t nextSeq_ GUARDED_BY(lock_) = 1;
    uint64_t dropped_ GUARDED_BY(lock_) = 0;
};

}  // namespace vantrel
