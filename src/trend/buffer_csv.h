#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trend/trend_csv.h"

namespace vantrel {

class CRecordTrend;

// The CSV export of the trend worker's buffer. It exports the blocks held when it is made, with
// the pens of the settings then in force, taking the worker's lock for each piece only, so the
// record thread never waits for the client. Blocks that leave the buffer before their piece is
// made are left out, and so are blocks added after it was made (they may belong to another
// configuration).
class CBufferCsv : public CCsvStream {
  public:
    CBufferCsv(CRecordTrend& trend, CsvEncoding encoding);
    // Named after the oldest block, as its TRD file will be, with ".csv".
    std::string DownloadName() const override { return name_; }

  protected:
    void Heading(CCsvLine& line) override;
    Fill Produce() override;

  private:
    struct Column {
        int pen;
        bool state;  // DI and DO show 0 or 1, AI and OI their value
        int32_t places;
        std::string title;
    };

    CRecordTrend& trend_;
    std::vector<Column> columns_;
    uint32_t code_ = 0;       // trend configuration code of the columns
    uint32_t nextId_ = 0;     // id of the next block to export
    uint32_t remaining_ = 0;  // blocks still to export
    std::string name_ = "trend.csv";
};

}  // namespace vantrel
