/*
 * Keeps outgoing messages on disk in numbered segment files until the broker acknowledges them, so
 * they survive outages and restarts. Append encodes each message as a record, gives its items the
 * next sequence numbers and writes it to the newest segment. It starts a new segment when the
 * record would overflow the current one, and drops the oldest segments when the spool would pass
 * its size. entries_ indexes unacknowledged records in sequence order. Acknowledge advances a
 * mark, and records at or below it move to a bounded retained_ list that Read can still serve for
 * resending. Sync flushes segments, persists the mark and only then deletes segments below it,
 * with the flushing and deleting done outside the mutex.
 */
#include "publish/spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/whole_file.h"

namespace vantrel {
namespace {

// Segments between these sizes: small enough that the full policy drops a sixteenth of the
// spool, large enough that a busy spool is not thousands of files.
constexpr int64_t kSegmentsPerSpool = 16;
// With 16 segments per spool, a 1 MiB spool gets the 64 KiB floor and a 1 GiB spool reaches the 64
// MiB ceiling.
constexpr int64_t kMinSegmentBytes = 64 * 1024;
constexpr int64_t kMaxSegmentBytes = 64 * 1024 * 1024;
constexpr std::string_view kSegmentSuffix = ".seg";
constexpr std::string_view kMarkFile = "acked";
// A sequence number in decimal and a line end, with room to spare.
constexpr int64_t kMaxMarkBytes = 31;
// Twenty digits hold any 64-bit number, and the zero padding makes names sort in numeric order.
constexpr int kSegmentNameDigits = 20;

std::string MarkName() {
    return std::string(kSpoolFolder) + kPathSeparator + std::string(kMarkFile);
}

bool ParseSeq(std::string_view text, uint64_t& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses empty text, signs and trailing characters, so "12x" or "12.seg" is not a number.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

uint64_t ReadMark() {
    std::string text;
    const FileCheck file = ReadFileText(MarkName(), kMaxMarkBytes, text);
    // Without a mark every retained message counts as unacknowledged and is sent again.
    if (file.status == FileStatus::Unreadable) {
        Log("ERROR: " + MarkName() + " (" + file.reason + ")");
    }
    uint64_t mark = 0;
    // A missing, empty or unparsable mark leaves 0, so every message on disk counts as
    // unacknowledged.
    if (!text.empty()) {
        std::string_view value(text);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
            value.remove_suffix(1);
        }
        ParseSeq(value, mark);
    }
    return mark;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        // A zero-byte write counts as failure so that the loop cannot spin forever.
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool ReadAt(int fd, int64_t offset, std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = pread(fd, data.data() + done, data.size() - done,
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
        // End of file before the record is complete counts as failure, as does an error.
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

CSpool::CSpool(int64_t maxBytes)
    : maxBytes_(maxBytes),
      segmentBytes_(std::clamp(maxBytes / kSegmentsPerSpool, kMinSegmentBytes, kMaxSegmentBytes)) {}

CSpool::~CSpool() {
    // Sync takes the lock itself, so it runs before the lock is held here.
    Sync();
    MutexLock hold(lock_);
    CloseActive();
}

std::string CSpool::SegmentPath(uint64_t id) const {
    char name[kSegmentNameDigits + 1];
    // The id is the first sequence number of the segment's first record; 42 gives
    // "00000000000000000042.seg".
    std::snprintf(name, sizeof name, "%0*llu", kSegmentNameDigits,
                  static_cast<unsigned long long>(id));
    return folder_ + name + std::string(kSegmentSuffix);
}

bool CSpool::Open() {
    MutexLock hold(lock_);
    folder_ = DataPath(kSpoolFolder) + kPathSeparator;
    // Its result is ignored because the folder may already exist; the stat below decides.
    mkdir(folder_.c_str(), 0700);
    struct stat info {};
    if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    mark_ = persistedMark_ = ReadMark();
    uint64_t highest = mark_;

    std::vector<std::pair<uint64_t, std::string>> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = item.path().filename().string();
        uint64_t id = 0;
        if (item.is_regular_file(error) && name.ends_with(kSegmentSuffix) &&
            ParseSeq(std::string_view(name).substr(0, name.size() - kSegmentSuffix.size()), id)) {
            files.emplace_back(id, item.path().string());
        }
    }
    // Loading in id order keeps entries_ sorted by sequence, which Read's binary search and
    // AdvanceMark rely on.
    std::sort(files.begin(), files.end());
    for (const auto& [id, path] : files) {
        LoadSegment(path, id);
        if (!segments_.empty()) {
            highest = std::max(highest, segments_.back().lastSeq);
        }
    }
    // Segments that hold nothing unacknowledged any more, but never the newest: it carries
    // the highest number when everything was acknowledged before the mark file was written.
    while (segments_.size() > 1 && segments_.front().lastSeq <= mark_) {
        totalBytes_ -= segments_.front().bytes;
        unlink(SegmentPath(segments_.front().id).c_str());
        segments_.pop_front();
    }
    // Numbering continues past the highest sequence seen in the mark or on disk, so numbers are
    // never reused across restarts.
    nextSeq_ = highest + 1;
    // A full newest segment stays closed, so the next Append starts a new one.
    if (!segments_.empty() && segments_.back().bytes < segmentBytes_) {
        activeFd_ = open(SegmentPath(segments_.back().id).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    return true;
}

void CSpool::LoadSegment(const std::string& path, uint64_t id) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Segment segment{id, 0, 0};
    size_t offset = 0;
    while (offset < data.size()) {
        SpoolMessage message;
        size_t length = 0;
        if (DecodeSpoolRecord(std::string_view(data).substr(offset), message, length) !=
            SpoolRecordCheck::Valid) {
            // A recorder killed in the middle of a write left part of a record.
            Log("Publish spool: " + std::to_string(data.size() - offset) +
                " bytes of a torn record removed from " + path);
            if (truncate(path.c_str(), static_cast<off_t>(offset)) != 0) {
                Log("FILE ERROR (" + path + ")");
            }
            break;
        }
        // Records at or below the mark are not indexed, so after a restart nothing is retained for
        // resending.
        if (message.lastSeq > mark_) {
            entries_.push_back({id, static_cast<int64_t>(offset), static_cast<int64_t>(length),
                                message.firstSeq, message.lastSeq, message.spooledMs});
            unackedBytes_ += static_cast<int64_t>(length);
        }
        segment.lastSeq = message.lastSeq;
        offset += length;
    }
    segment.bytes = static_cast<int64_t>(offset);
    // A file with no whole record is deleted and not counted.
    if (offset == 0) {
        unlink(path.c_str());
        return;
    }
    totalBytes_ += segment.bytes;
    segments_.push_back(segment);
}

bool CSpool::StartSegment(uint64_t id) {
    CloseActive();
    // O_TRUNC clears any leftover file of the same id, and a new record's first sequence always
    // names the new segment.
    activeFd_ =
        open(SegmentPath(id).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (activeFd_ < 0) {
        return false;
    }
    segments_.push_back({id, 0, 0});
    return true;
}

void CSpool::CloseActive() {
    if (activeFd_ >= 0) {
        if (dirty_) {
            // A closed segment with unflushed writes is handed to Sync, which flushes it and
            // closes the descriptor outside the lock.
            unsynced_.push_back(activeFd_);
        } else {
            close(activeFd_);
        }
        activeFd_ = -1;
        dirty_ = false;
    }
}

void CSpool::WriteFailed(uint64_t segment) {
    // Once per run of failures: a full disk refuses every tick.
    if (!writeFailing_) {
        writeFailing_ = true;
        // Logs the path relative to the data folder.
        LogFileError(SegmentPath(segment).substr(DataFolder().size()));
    }
}

void CSpool::DropOldestSegment() {
    const Segment oldest = segments_.front();
    const uint64_t firstLive = mark_ + 1;
    if (oldest.lastSeq >= firstLive) {
        // Counts only the unacknowledged items lost: with mark 100 and a segment holding 90..130,
        // items 101..130 make 30.
        dropped_ += oldest.lastSeq - std::max(firstLive, oldest.id) + 1;
    }
    if (segments_.size() == 1) {
        // The dropped segment is the one being appended to, so its descriptor must go too.
        CloseActive();
    }
    segments_.pop_front();
    totalBytes_ -= oldest.bytes;
    unlink(SegmentPath(oldest.id).c_str());
    while (!retained_.empty() && retained_.front().segment == oldest.id) {
        retained_.pop_front();
    }
    // The dropped items count as done, so the mark passes them and later acknowledgements for them
    // are ignored.
    mark_ = std::max(mark_, oldest.lastSeq);
    AdvanceMark();
}

uint64_t CSpool::Append(std::string_view topic, uint32_t count, int64_t nowMs,
                        const std::function<std::string(uint64_t)>& build) {
    MutexLock hold(lock_);
    // An empty folder means Open never succeeded; nothing is written and 0 marks failure.
    if (folder_.empty() || count == 0) {
        return 0;
    }
    // With nextSeq_ 10 and count 3 the items are 10..12 and nextSeq_ becomes 13, but only after
    // the write succeeds.
    SpoolMessage message{std::string(topic), build(nextSeq_), nextSeq_, nextSeq_ + count - 1,
                         nowMs};
    const std::string record = EncodeSpoolRecord(message);
    const auto size = static_cast<int64_t>(record.size());
    // Oldest segments go until the record fits, even the active one; a record larger than the
    // whole spool ends up in an otherwise empty spool.
    while (!segments_.empty() && totalBytes_ + size > maxBytes_) {
        DropOldestSegment();
    }
    // A record larger than a segment still goes, alone, into a segment of its own.
    if (activeFd_ < 0 || segments_.back().bytes + size > segmentBytes_) {
        if (!StartSegment(message.firstSeq)) {
            WriteFailed(message.firstSeq);
            return 0;
        }
    }
    Segment& segment = segments_.back();
    if (!WriteAll(activeFd_, record)) {
        // Keep the segment whole: a partly written record would end every later read.
        if (ftruncate(activeFd_, static_cast<off_t>(segment.bytes)) != 0) {
            // A segment that cannot be cut back is no longer appended to; the next Append starts a
            // new one.
            CloseActive();
        }
        WriteFailed(segment.id);
        return 0;
    }
    // A successful write ends the run of failures, so the next failure is logged again.
    writeFailing_ = false;
    entries_.push_back({segment.id, segment.bytes, size, message.firstSeq, message.lastSeq, nowMs});
    segment.bytes += size;
    segment.lastSeq = message.lastSeq;
    totalBytes_ += size;
    unackedBytes_ += size;
    dirty_ = true;
    nextSeq_ = message.lastSeq + 1;
    return message.firstSeq;
}

bool CSpool::Read(uint64_t seq, SpoolMessage& message) {
    MutexLock hold(lock_);
    const auto after = [](const Entry& candidate, uint64_t wanted) {
        return candidate.lastSeq < wanted;
    };
    // Both lists are sorted by sequence; the first message whose last item is at or after seq is
    // returned, so a seq inside a merged message yields that whole message, and a seq below
    // everything yields the oldest.
    auto entry = std::lower_bound(retained_.begin(), retained_.end(), seq, after);
    if (entry == retained_.end()) {
        entry = std::lower_bound(entries_.begin(), entries_.end(), seq, after);
        if (entry == entries_.end()) {
            return false;
        }
    }
    // The segment is opened for each read, so the reader needs no descriptor shared with Append.
    const int fd = open(SegmentPath(entry->segment).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::string data(static_cast<size_t>(entry->length), '\0');
    const bool read = ReadAt(fd, entry->offset, data);
    close(fd);
    size_t length = 0;
    // Decoding checks the record again, so a changed or truncated file makes Read fail.
    return read && DecodeSpoolRecord(data, message, length) == SpoolRecordCheck::Valid;
}

uint64_t CSpool::FirstUnacknowledged() const {
    MutexLock hold(lock_);
    return mark_ + 1;
}

uint64_t CSpool::FirstRetained() const {
    MutexLock hold(lock_);
    // After a restart nothing is retained, so this equals FirstUnacknowledged.
    return retained_.empty() ? mark_ + 1 : retained_.front().firstSeq;
}

void CSpool::Acknowledge(uint64_t firstSeq, uint64_t lastSeq) {
    MutexLock hold(lock_);
    // Ranges wholly at or below the mark and inverted ranges are ignored.
    if (lastSeq <= mark_ || lastSeq < firstSeq) {
        return;
    }
    // Ranges acknowledged out of order wait here by first sequence; a repeated first sequence
    // keeps the larger end.
    uint64_t& last = ackedAhead_[firstSeq];
    last = std::max(last, lastSeq);
    AdvanceMark();
}

void CSpool::AdvanceMark() {
    // With mark 10 and 14..20 waiting, acknowledging 11..13 moves the mark to 13, and then 14..20
    // joins, giving 20.
    while (!ackedAhead_.empty() && ackedAhead_.begin()->first <= mark_ + 1) {
        mark_ = std::max(mark_, ackedAhead_.begin()->second);
        ackedAhead_.erase(ackedAhead_.begin());
    }
    while (!entries_.empty() && entries_.front().lastSeq <= mark_) {
        unackedBytes_ -= entries_.front().length;
        retained_.push_back(entries_.front());
        entries_.pop_front();
    }
    // Only the newest acknowledged messages stay readable for resending after an outage.
    while (retained_.size() > kRetainedMessages) {
        retained_.pop_front();
    }
}

void CSpool::Sync() {
    std::vector<int> flush;
    uint64_t mark = 0;
    bool markMoved = false;
    {
        MutexLock hold(lock_);
        flush.swap(unsynced_);
        if (dirty_ && activeFd_ >= 0) {
            // A duplicate descriptor lets the flush run outside the lock while appends go on in
            // the same file.
            flush.push_back(dup(activeFd_));
            dirty_ = false;
        }
        mark = mark_;
        markMoved = mark != persistedMark_;
    }
    for (int fd : flush) {
        if (fd >= 0) {
            fdatasync(fd);
            close(fd);
        }
    }
    // The mark is durable before any segment it covers is deleted.
    const std::string text = std::to_string(mark) + "\n";
    // When the mark cannot be written nothing is deleted, so no unacknowledged record can lose its
    // file.
    if (markMoved && WriteWholeFile(MarkName(), text.data(), static_cast<int64_t>(text.size()),
                                    FileVisibility::OwnerOnly) < 0) {
        return;
    }
    std::vector<uint64_t> spent;
    {
        MutexLock hold(lock_);
        // Only the mark that was actually written is trusted for deleting.
        persistedMark_ = std::max(persistedMark_, mark);
        // The newest segment stays: appends go on in it. So do those of retained messages.
        const uint64_t keepFrom =
            retained_.empty() ? persistedMark_ + 1 : retained_.front().firstSeq;
        // A segment goes only when it lies wholly at or below the written mark and before the
        // first retained message, and never when it is the last one.
        while (segments_.size() > 1 && segments_.front().lastSeq <= persistedMark_ &&
               segments_.front().lastSeq < keepFrom) {
            spent.push_back(segments_.front().id);
            totalBytes_ -= segments_.front().bytes;
            segments_.pop_front();
        }
    }
    for (uint64_t id : spent) {
        unlink(SegmentPath(id).c_str());
    }
}

SpoolDepth CSpool::Depth() const {
    MutexLock hold(lock_);
    SpoolDepth depth;
    // Counts only unacknowledged messages; retained ones and dropped totals are reported apart.
    depth.messages = static_cast<int64_t>(entries_.size());
    depth.bytes = unackedBytes_;
    // The spool time of the oldest unacknowledged message, or 0 when everything is acknowledged.
    depth.oldestMs = entries_.empty() ? 0 : entries_.front().spooledMs;
    depth.dropped = dropped_;
    return depth;
}

uint64_t CSpool::NextSeq() const {
    MutexLock hold(lock_);
    return nextSeq_;
}

}  // namespace vantrel
