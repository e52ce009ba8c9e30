#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "config/recorder_settings.h"
#include "trend/pen_data_buffer.h"

namespace vantrel {

// Writes finished trend recordings as TRD files. A recording whose file cannot be written (a
// full disk, a folder that cannot be made) is kept for later attempts, within the budgets of
// one trend buffer, so that freeing space still saves it. Every file is logged once when it
// fails, once more when a later attempt writes it or when it is given up. Used under the trend
// worker's lock.
class CTrendBacklog {
  public:
    using Blocks = std::deque<std::unique_ptr<PenData>>;

    // Writes the blocks (oldest first) as one file. On failure logs "FILE ERROR (name)" and
    // keeps them; older kept recordings that no longer fit the budgets are dropped, each logged
    // "FILE LOST (name, n blocks)".
    void Write(std::shared_ptr<const RecorderSettings> settings, Blocks blocks);
    // Writes the kept recordings, oldest first, until one still fails; each file written is
    // logged "FILE OK (name)".
    void Retry();
    // The last attempt, at stop: every kept recording is tried once more, and those that still
    // fail are dropped and logged as lost.
    void Finish();

    size_t Recordings() const { return kept_.size(); }
    uint32_t BlockTotal() const { return blockTotal_; }

  private:
    struct Recording {
        std::shared_ptr<const RecorderSettings> settings;
        Blocks blocks;
        std::string path;  // below the data folder, known after the first attempt
        uint32_t events = 0;
        uint32_t comments = 0;
    };

    static bool WriteFile(Recording& recording);
    void Keep(Recording recording);
    // Removes the oldest kept recording; false logs it as lost.
    void PopOldest(bool written);

    std::deque<Recording> kept_;
    uint32_t blockTotal_ = 0;
    uint32_t eventTotal_ = 0;
    uint32_t commentTotal_ = 0;
};

}  // namespace vantrel
