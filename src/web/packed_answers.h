#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/thread_annotations.h"

namespace vantrel {

// Answers longer than this are compressed for every request as before: holding their text
// would cost more memory than compressing them costs time.
inline constexpr int64_t kPackedAnswerMax = 65536;
// Virtual files whose latest answer is held; the route table has fewer.
inline constexpr size_t kPackedAnswerFiles = 32;

// One virtual answer with its gzip form. Never changed once made, so connections send from it
// without a lock while a newer answer may replace it.
struct PackedAnswer {
    std::string plain;
    std::string packed;
};

// The latest compressed answer of each virtual file. Pages poll faster than their data changes
// and several clients poll the same file, so an answer often comes out byte for byte as the one
// before it; its gzip form is then taken from here instead of being made again.
// Thread-safe: connections look up and store answers concurrently.
class CPackedAnswers {
  public:
    // The held answer of the request path (cut at "?") when its text is exactly plain; null
    // otherwise.
    std::shared_ptr<const PackedAnswer> Find(std::string_view requestPath, std::string_view plain)
        EXCLUDES(lock_);
    // Holds answer as the latest of the request path, replacing the one held before; the file
    // held longest gives way when kPackedAnswerFiles are held.
    void Store(std::string_view requestPath, std::shared_ptr<const PackedAnswer> answer)
        EXCLUDES(lock_);

  private:
    Mutex lock_;
    // Most recently stored last.
    std::vector<std::pair<std::string, std::shared_ptr<const PackedAnswer>>> answers_
        GUARDED_BY(lock_);
};

}  // namespace vantrel
