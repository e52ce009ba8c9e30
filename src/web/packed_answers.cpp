/*
 * Holds, in order of storing, at most kPackedAnswerFiles answers keyed by path without query. Find
 * looks one up by linear search and returns it only when its plain text matches exactly.
 */
#include "web/packed_answers.h"

#include <algorithm>

namespace vantrel {

namespace {

std::string_view FileKey(std::string_view requestPath) {
    return requestPath.substr(0, requestPath.find('?'));
}

}  // namespace

std::shared_ptr<const PackedAnswer> CPackedAnswers::Find(std::string_view requestPath,
                                                         std::string_view plain) {
    const std::string_view key = FileKey(requestPath);
    std::shared_ptr<const PackedAnswer> held;
    {
        MutexLock guard(lock_);
        const auto found = std::ranges::find(
            answers_, key, [](const auto& entry) { return std::string_view(entry.first); });
        if (found == answers_.end())
            return nullptr;
        // The shared_ptr copy keeps the answer alive for this caller even if Store replaces it
        // right after.
        held = found->second;
    }
    // Compared outside the lock: the answer cannot change, and other connections need not wait.
    return held->plain == plain ? held : nullptr;
}

void CPackedAnswers::Store(std::string_view requestPath,
                           std::shared_ptr<const PackedAnswer> answer) {
    const std::string_view key = FileKey(requestPath);
    MutexLock guard(lock_);
    const auto found = std::ranges::find(
        answers_, key, [](const auto& entry) { return std::string_view(entry.first); });
    // An entry for the same path is removed so that the new one goes to the end; otherwise, when
    // full, the front entry, stored longest ago, gives way.
    if (found != answers_.end()) {
        answers_.erase(found);
    } else if (answers_.size() >= kPackedAnswerFiles) {
        answers_.erase(answers_.begin());
    }
    answers_.emplace_back(std::string(key), std::move(answer));
}

}  // namespace vantrel
