#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/storage_file.h"
#include "trend/trd_reader.h"
#include "trend/trend_csv.h"

namespace vantrel {

// The heading of a stored pen's column ("AI1 Boiler [degC]").
std::string TrdPenTitle(std::span<const uint8_t> penInf);

// The CSV export of a stored TRD file. Open checks the whole file as the reader does and keeps
// its pens, events and comments; the trend records are then read a few at a time while the
// export is handed out, so a file of the largest accepted size takes well under a MiB.
class CTrdCsv : public CCsvStream {
  public:
    explicit CTrdCsv(CsvEncoding encoding) : CCsvStream(encoding) {}

    // The file below the data folder, or a complete path with absolute set. Any error of the
    // reader refuses the file.
    TrdError Open(std::string_view path, bool absolute);
    // The file's name with ".csv" in place of ".TRD".
    std::string DownloadName() const override { return name_; }

  protected:
    void Heading(CCsvLine& line) override;
    Fill Produce() override;

  private:
    using RecordAt = std::function<std::span<const uint8_t>(uint32_t)>;
    // The event or comment records in the order of the blocks they belong to (their pos), and
    // the first one not yet exported.
    struct NoteCursor {
        std::vector<uint32_t> order;
        size_t next = 0;

        void Sort(uint32_t count, const RecordAt& record, size_t posOffset,
                  bool (*keep)(std::span<const uint8_t>));
        // The field of the block at row: each of its records added with add.
        std::string NotesAt(uint32_t row, const RecordAt& record, size_t posOffset,
                            void (*add)(std::string&, std::span<const uint8_t>));
    };

    NoteCursor events_;
    NoteCursor comments_;

    TrdImage image_;  // without its trend records
    std::vector<TrdValueFormat> formats_;
    CStorage file_;  // at the next trend record
    std::vector<uint8_t> lines_;
    uint32_t row_ = 0;
    std::string name_;
};

}  // namespace vantrel
