/*
 * Holds the recordings whose TRD files could not be written and tries them again. Write makes one
 * attempt; when it fails, the name is logged and Keep queues the recording after counting its
 * events and comments. Keep first drops the oldest recordings until the totals fit the
 * PenDataBuffer limits. Retry and Finish always work on the front, so files are written oldest
 * first. PopOldest logs each outcome and subtracts the recording from the three running totals,
 * which must stay equal to the sums over kept_.
 */
#include "trend/trend_backlog.h"

#include "storage/log.h"
#include "trend/trd_write.h"

namespace vantrel {

void CTrendBacklog::Write(std::shared_ptr<const RecorderSettings> settings, Blocks blocks) {
    if (settings == nullptr || blocks.empty()) {
        return;
    }
    // The path is empty and the counts are zero until WriteFile and Keep fill them in.
    Recording recording{std::move(settings), std::move(blocks), {}, 0, 0};
    if (WriteFile(recording)) {
        return;
    }
    LogFileError(recording.path);
    Keep(std::move(recording));
}

void CTrendBacklog::Retry() {
    // One failing attempt per call at most: while the disk stays full, so does the next file.
    while (!kept_.empty() && WriteFile(kept_.front())) {
        PopOldest(true);
    }
}

void CTrendBacklog::Finish() {
    while (!kept_.empty()) {
        // Every recording is popped whether it is written or not; a failure is logged as lost.
        PopOldest(WriteFile(kept_.front()));
    }
}

bool CTrendBacklog::WriteFile(Recording& recording) {
    CTrdWrite writer;
    const bool written = writer.WriteBlocks(*recording.settings, recording.blocks);
    // The path is copied even after a failure, so the log can name the file.
    recording.path = writer.Path();
    return written;
}

void CTrendBacklog::Keep(Recording recording) {
    for (const auto& block : recording.blocks) {
        recording.events += static_cast<uint32_t>(block->events.size());
        recording.comments += static_cast<uint32_t>(block->comments.size());
    }
    const auto blocks = static_cast<uint32_t>(recording.blocks.size());
    // The loop stops once kept_ is empty, so a recording that exceeds a limit on its own is still
    // kept.
    while (!kept_.empty() && (blockTotal_ + blocks > PenDataBuffer::kDefaultLimit ||
                              eventTotal_ + recording.events > PenDataBuffer::kMaxEvents ||
                              commentTotal_ + recording.comments > PenDataBuffer::kMaxComments)) {
        PopOldest(false);
    }
    blockTotal_ += blocks;
    eventTotal_ += recording.events;
    commentTotal_ += recording.comments;
    kept_.push_back(std::move(recording));
}

void CTrendBacklog::PopOldest(bool written) {
    const Recording& oldest = kept_.front();
    const auto blocks = static_cast<uint32_t>(oldest.blocks.size());
    if (written) {
        Log("FILE OK (" + oldest.path + ")");
    } else {
        Log("FILE LOST (" + oldest.path + ", " + std::to_string(blocks) + " blocks)");
    }
    blockTotal_ -= blocks;
    eventTotal_ -= oldest.events;
    commentTotal_ -= oldest.comments;
    kept_.pop_front();
}

}  // namespace vantrel
