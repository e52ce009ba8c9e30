#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/recorder_settings.h"
#include "report/report_channel.h"
#include "report/report_period.h"
#include "storage/user_profile.h"

namespace vantrel {

// Text of a cell that has no value although its period has passed.
inline constexpr std::string_view kMissingText = "--------";
// Appended to the file names of a period split by a change of the report settings.
inline constexpr std::string_view kSplitSuffix = "_X";

class ReportFrame;
// Told of every row of a report as soon as it is stored, on the record thread.
using ReportRowListener = std::function<void(const ReportFrame& frame, int32_t row)>;

// One report (daily, monthly or yearly): 16 report channels of up to 32 rows, saved to its
// state file after every change and written out as a CSV and a JSON file. Runs on the record
// thread only.
class ReportFrame {
  public:
    ReportFrame(std::string reportName, int32_t capacity, ReportFrame* parentReport);
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    virtual ~ReportFrame();
    // Empties every cell, the summaries and the row times; with removeState also the state file.
    virtual void Reset(bool removeState);
    // Empty cells of channels with a source become missing.
    virtual void MarkMissing();
    // Takes one row from the completed child report (day -> month, month -> year).
    virtual void SetFromChild(const RowTime& childRow0,
                              std::span<const ReportChannel> childChannels);
    // Start (settings were none) or change of the report settings; passes them to the parent.
    virtual void ApplySettings(const RecorderSettings& settings);
    virtual void WriteCsv();
    virtual void WriteJson();
    // Both files, only when some channel holds a value.
    virtual void WriteFiles();
    // File base names below the data folder; they make the folders.
    virtual std::string CsvBaseName() const;
    virtual std::string CsvTitle() const;
    virtual std::string PeriodText() const;
    virtual std::string RowTitle(int32_t row) const;
    virtual std::string JsonBaseName() const;
    virtual std::string JsonTitle() const;
    virtual int32_t RowIndexValue(int32_t row) const = 0;
    // Closes the period when t lies outside it, then asks the parent the same.
    virtual void CheckPeriod(const RowTime& t);
    virtual void SetPeriod(const RowTime& t) = 0;
    virtual void SetPeriodFromChild(const RowTime& t);
    virtual int32_t RowOfChild(const RowTime& t) const;
    virtual int32_t RowOf(const RowTime& t) const;
    // At stop: state file and files, then the parent.
    virtual void Flush();

    void SaveState() const;
    // Restores the report from its state file; a file that does not fit is removed.
    void LoadState();

    const std::string& Name() const { return name_; }
    std::string StateFileName() const { return name_ + ".dat"; }
    int32_t Rows() const { return rows_; }
    const RowTimes& Times() const { return rowTimes_; }
    std::span<const ReportChannel> Channels() const { return channels_; }
    const RecorderSettings* Settings() const { return settings_; }
    bool HasValues() const;
    void SetLanguage(UiLanguage newLanguage) { language_ = newLanguage; }
    UiLanguage Language() const { return language_; }
    // The listener outlives the report; null: nobody listens.
    void SetRowListener(const ReportRowListener* listener) { rowListener_ = listener; }

  protected:
    // TITLE and OFFSET of this report in CFG_REP.
    virtual const ReportPageSettings& Page() const = 0;
    // Unit after the row number in Japanese ("時", "日", "月").
    virtual std::string_view RowSuffix() const = 0;
    // Fields of a row time that tell rows apart: 4 (to the hour), 3 (day) or 2 (month).
    virtual int32_t TimeFields() const = 0;

    // Tells the row listener that row n was stored.
    void RowStored(int32_t n) const;
    // Ends the current period: unfilled rows missing, files written, state removed.
    void ClosePeriod();
    // "_X" when the period was split.
    std::string SplitSuffix() const;
    // root/yyyy/mm/ (root/yyyy/ for the yearly report), made when missing, and "RPT" with the
    // date of row 0 down to the report's period unit, then "_X" when split.
    std::string FileBase(std::string_view root) const;

    std::string name_;
    int32_t rowCapacity_;
    int32_t rows_;
    const RecorderSettings* settings_ = nullptr;
    std::vector<ReportChannel> channels_;
    int32_t splitCounter_ = 0;
    ReportFrame* parent_;
    RowTimes rowTimes_{};
    UiLanguage language_ = UiLanguage::Japanese;
    const ReportRowListener* rowListener_ = nullptr;
};

}  // namespace vantrel
