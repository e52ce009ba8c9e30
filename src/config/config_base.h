#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "config/recorder_settings.h"
#include "storage/thread_annotations.h"

namespace vantrel {

inline constexpr std::string_view kConfigFileName = "config.xml";
// Message the application shows (or prints and logs, headless) when config.xml was refused.
inline constexpr std::string_view kConfigErrorMessage = "ERROR: config.xml";

enum class ConfigLoadStatus {
    Defaults,  // no config.xml, or an empty one: defaults in force
    Loaded,    // config.xml read and accepted
    Invalid,   // config.xml refused: defaults in force, the file kept as config.xml.bad
};
std::string_view to_string(ConfigLoadStatus status);

struct ConfigLoadResult {
    ConfigLoadStatus status = ConfigLoadStatus::Defaults;
    std::string detail;  // why the file was refused, on one line (not meant for the error box)
};

enum class ConfigSaveStatus {
    Saved,
    Refused,      // the next start would refuse the settings: nothing written
    WriteFailed,  // config.xml could not be replaced (logged by the storage layer)
    Conflict,     // the settings in force are not the ones the edit started from: nothing written
};
std::string_view to_string(ConfigSaveStatus status);

struct ConfigSaveResult {
    ConfigSaveStatus status = ConfigSaveStatus::Saved;
    std::string reason;  // for the user when not saved: what the next start would refuse
    explicit operator bool() const { return status == ConfigSaveStatus::Saved; }
};

enum class ConfigReloadStatus {
    Unchanged,  // config.xml holds the record in force (or is missing or empty)
    Taken,      // config.xml changed outside the program: its record is now in force
    Refused,    // config.xml cannot be read or would be refused: the record in force stays
};
std::string_view to_string(ConfigReloadStatus status);

// Check value of a whole record, every field included (a CRC-32 of its config.xml text): an
// editor that read it can tell whether the record it edited is still the one in force.
uint32_t SettingsCheckValue(const RecorderSettings& settings);

// Holds the published settings record. Records live in a ring of four slots allocated once;
// publishing moves an atomic pointer, so a published record stays unchanged and valid for four
// further publications. Readers call Current() once per unit of work without a lock.
class CConfigBase {
  public:
    static constexpr int kSlotCount = 4;

    // Publishes the defaults (after the machine fix-up) so Current() is never null.
    CConfigBase();
    CConfigBase(const CConfigBase&) = delete;
    CConfigBase& operator=(const CConfigBase&) = delete;

    // Reads config.xml from the data folder and publishes the result. An invalid file yields the
    // defaults and status Invalid: it is renamed to config.xml.bad and kConfigErrorMessage with
    // the detail goes to the log; the caller shows the message (error box, or standard error
    // when headless).
    ConfigLoadResult Load() EXCLUDES(writeMutex_);

    // Stamps the edited record (check values, machine fix-up), writes config.xml atomically and
    // publishes a copy. Settings that the next start would refuse are not written; they, and a
    // failed write, keep the current record.
    ConfigSaveResult Save(RecorderSettings& edited) EXCLUDES(writeMutex_);
    // As Save, but only while the record in force still has the check value `expected`
    // (SettingsCheckValue); otherwise status Conflict. Two editors that started from the same
    // record cannot both save.
    ConfigSaveResult SaveIfCurrent(RecorderSettings& edited, uint32_t expected)
        EXCLUDES(writeMutex_);

    // Takes in config.xml as another program left it (vantreld --set-login, an editor), as a
    // save from within would have published it. A file that would be refused is logged and left
    // where it is; the record in force stays.
    ConfigReloadStatus Reload() EXCLUDES(writeMutex_);

    const RecorderSettings* Current() const { return current_.load(std::memory_order_acquire); }

  private:
    RecorderSettings& NextSlot() REQUIRES(writeMutex_);
    void Publish(const RecorderSettings& slot);
    ConfigSaveResult SaveLocked(RecorderSettings& edited) REQUIRES(writeMutex_);

    // Slots are written only under writeMutex_; a published one is read without it.
    std::unique_ptr<std::array<RecorderSettings, kSlotCount>> slots_ PT_GUARDED_BY(writeMutex_);
    int lastSlot_ GUARDED_BY(writeMutex_) = 0;
    Mutex writeMutex_;  // one writer at a time
    std::atomic<const RecorderSettings*> current_{nullptr};
};

}  // namespace vantrel
