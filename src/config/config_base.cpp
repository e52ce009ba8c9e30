/*
 * Loads, reloads and saves the settings record kept in config.xml and publishes it through
 * CConfigBase's ring of slots. Each changing path holds writeMutex_ and fills a record. It then
 * computes the check values and applies the machine fix-up, and only after that publishes, so
 * Current() shows finished records. Save checks the text it is about to write with the same reader
 * a start uses.
 */
#include "config/config_base.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "config/config_check.h"
#include "config/config_file.h"
#include "config/config_xml_reader.h"
#include "config/config_xml_writer.h"
#include "config/crc32.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/whole_file.h"

namespace vantrel {
namespace {

constexpr std::string_view kBadConfigFileName = "config.xml.bad";

// config.xml holds the web password: only its owner may read it.
bool WriteOwnerOnly(std::string_view name, const void* data, int64_t length) {
    return WriteWholeFile(name, data, length, FileVisibility::OwnerOnly) == length;
}

// Moved aside, whatever its size or state, so that the next save cannot destroy it; renaming
// keeps its owner-only permissions.
void KeepRefusedFile() {
    // A failed rename is ignored, since the load goes on with the defaults either way.
    std::error_code ignored;
    std::filesystem::rename(DataPath(kConfigFileName), DataPath(kBadConfigFileName), ignored);
}

}  // namespace

std::string_view to_string(ConfigSaveStatus status) {
    switch (status) {
        case ConfigSaveStatus::Saved:
            return "Saved";
        case ConfigSaveStatus::Refused:
            return "Refused";
        case ConfigSaveStatus::WriteFailed:
            // Statuses the user sees carry a full message, the others just their name.
            return "config.xml cannot be written.";
        case ConfigSaveStatus::Conflict:
            return "The settings were changed by someone else; read them again.";
    }
    return "?";
}

std::string_view to_string(ConfigLoadStatus status) {
    switch (status) {
        case ConfigLoadStatus::Defaults:
            return "Defaults";
        case ConfigLoadStatus::Loaded:
            return "Loaded";
        case ConfigLoadStatus::Invalid:
            return "Invalid";
    }
    return "?";
}

// Builds the defaults in slot 0 without writeMutex_, so Current() points at a stamped record once
// the constructor returns.
CConfigBase::CConfigBase() : slots_(std::make_unique<std::array<RecorderSettings, kSlotCount>>()) {
    RecorderSettings& slot = (*slots_)[lastSlot_];
    SetDefaults(slot);
    ComputeCheckValues(slot);
    ApplyMachineFixup(slot);
    Publish(slot);
}

RecorderSettings& CConfigBase::NextSlot() {
    // Zeroes the slot before reuse, so each record written into it starts from zero bytes. The
    // slot overwritten is the one published four times back.
    lastSlot_ = (lastSlot_ + 1) % kSlotCount;
    RecorderSettings& slot = (*slots_)[lastSlot_];
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    return slot;
}

void CConfigBase::Publish(const RecorderSettings& slot) {
    current_.store(&slot, std::memory_order_release);
}

ConfigLoadResult CConfigBase::Load() {
    MutexLock lock(writeMutex_);
    RecorderSettings& slot = NextSlot();
    SetDefaults(slot);
    ComputeCheckValues(slot);

    ConfigLoadResult result;
    std::vector<char> text;
    const ConfigFileStatus file = ReadConfigFile(kConfigFileName, false, text);
    // An absent or empty file leaves the defaults and status Defaults. A file that exists but was
    // not read starts with kConfigUnreadable, and its file status becomes the detail.
    if (file != ConfigFileStatus::Absent && !(file == ConfigFileStatus::Read && text.empty())) {
        uint32_t flags = kConfigUnreadable;
        ConfigDetail detail;
        if (file == ConfigFileStatus::Read) {
            flags = LoadConfigXml(slot, text.data(), text.size(), detail);
        } else {
            detail.Add(std::string(to_string(file)));
        }
        if ((flags & kConfigInvalid) != 0) {
            KeepRefusedFile();
            result.detail = detail.Summary();
            Log(std::string(kConfigErrorMessage) + " (" + result.detail + ")");
            // The values LoadConfigXml wrote into the slot from the refused file are replaced by
            // the defaults.
            SetDefaults(slot);
            result.status = ConfigLoadStatus::Invalid;
        } else {
            result.status = ConfigLoadStatus::Loaded;
        }
        // Computed again because the loaded or restored fields feed the check values.
        ComputeCheckValues(slot);
    }
    // In every path the fix-up comes after the check values, so its changes do not enter them.
    ApplyMachineFixup(slot);
    Publish(slot);
    return result;
}

std::string_view to_string(ConfigReloadStatus status) {
    switch (status) {
        case ConfigReloadStatus::Unchanged:
            return "Unchanged";
        case ConfigReloadStatus::Taken:
            return "Taken";
        case ConfigReloadStatus::Refused:
            return "Refused";
    }
    return "?";
}

ConfigReloadStatus CConfigBase::Reload() {
    MutexLock lock(writeMutex_);
    std::vector<char> text;
    const ConfigFileStatus file = ReadConfigFile(kConfigFileName, false, text);
    // A missing or empty file is one being replaced or written: the next look sees the result.
    if (file == ConfigFileStatus::Absent || (file == ConfigFileStatus::Read && text.empty()))
        return ConfigReloadStatus::Unchanged;
    // Reads into a separate record rather than a slot, so a refused file leaves the ring and the
    // record in force untouched.
    auto loaded = std::make_unique<RecorderSettings>();
    SetDefaults(*loaded);
    ComputeCheckValues(*loaded);
    ConfigDetail detail;
    uint32_t flags = kConfigUnreadable;
    if (file == ConfigFileStatus::Read) {
        flags = LoadConfigXml(*loaded, text.data(), text.size(), detail);
    } else {
        detail.Add(std::string(to_string(file)));
    }
    if ((flags & kConfigInvalid) != 0) {
        Log(std::string(kConfigErrorMessage) + " changed outside the recorder is refused (" +
            detail.Summary() + "); the settings in force stay");
        return ConfigReloadStatus::Refused;
    }
    ComputeCheckValues(*loaded);
    ApplyMachineFixup(*loaded);
    // The program's own saves come back here too: only a record that differs is news.
    if (SettingsCheckValue(*loaded) == SettingsCheckValue(*Current()))
        return ConfigReloadStatus::Unchanged;
    RecorderSettings& slot = NextSlot();
    // Copied into a slot only after the comparison, so the ring does not move when nothing is
    // news.
    slot = *loaded;
    Publish(slot);
    Log("Settings taken from config.xml, changed outside the recorder");
    return ConfigReloadStatus::Taken;
}

// Takes the CRC-32 of the record as the writer serialises it, so every field the writer emits
// counts.
uint32_t SettingsCheckValue(const RecorderSettings& settings) {
    const std::string text = WriteConfigXml(settings);
    return Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

ConfigSaveResult CConfigBase::Save(RecorderSettings& edited) {
    MutexLock lock(writeMutex_);
    return SaveLocked(edited);
}

ConfigSaveResult CConfigBase::SaveIfCurrent(RecorderSettings& edited, uint32_t expected) {
    MutexLock lock(writeMutex_);
    // Compared under the lock that saves take, so no other save can publish between this check and
    // the write.
    if (SettingsCheckValue(*Current()) != expected) {
        const ConfigSaveStatus conflict = ConfigSaveStatus::Conflict;
        return {conflict, std::string(to_string(conflict))};
    }
    return SaveLocked(edited);
}

ConfigSaveResult CConfigBase::SaveLocked(RecorderSettings& edited) {
    // The text is checked as a start would read it. A refusal returns before anything is written
    // or published.
    ComputeCheckValues(edited);
    const std::string text = WriteConfigXml(edited);
    ConfigDetail detail;
    if ((CheckConfigText(text.data(), text.size(), detail) & kConfigInvalid) != 0)
        return {ConfigSaveStatus::Refused, detail.Lines(false)};
    // The text already exists at this point, so config.xml keeps the record without the fix-up,
    // and only the published copy has it.
    ApplyMachineFixup(edited);
    if (!WriteOwnerOnly(kConfigFileName, text.data(), static_cast<int64_t>(text.size()))) {
        const ConfigSaveStatus failed = ConfigSaveStatus::WriteFailed;
        return {failed, std::string(to_string(failed))};
    }
    // Published only after the write succeeded, so a failed write leaves the record in force.
    RecorderSettings& slot = NextSlot();
    slot = edited;
    Publish(slot);
    return {};
}

}  // namespace vantrel
