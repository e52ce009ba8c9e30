#pragma once

#include <string>
#include <utility>

#include "record/record_worker.h"

namespace vantrel {

// Stands in for the publisher when publishing may have been asked for but its settings cannot
// be used (publish.conf unreadable, malformed or naming an unusable broker): nothing is
// published, and the status route says why until the settings are mended and the recorder
// restarted.
class CPublishHeld : public CRecordWorker {
  public:
    explicit CPublishHeld(std::string fault) : fault_(std::move(fault)) {}

    const std::string& Fault() const { return fault_; }

  private:
    const std::string fault_;
};

}  // namespace vantrel
