#include "config/config_base.h"

#include <cstring>

namespace vantrel {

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

CConfigBase::CConfigBase() : slots_(std::make_unique<std::array<RecorderSettings, kSlotCount>>()) {
    RecorderSettings& slot = (*slots_)[lastSlot_];
    SetDefaults(slot);
    ComputeCheckValues(slot);
    ApplyMachineFixup(slot);
    Publish(slot);
}

RecorderSettings& CConfigBase::NextSlot() {
    lastSlot_ = (lastSlot_ + 1) % kSlotCount;
    RecorderSettings& slot = (*slots_)[lastSlot_];
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    return slot;
}

void CConfigBase::Publish(const RecorderSettings& slot) {
    current_.store(&slot, std::memory_order_release);
}

ConfigLoadResult CConfigBase::Load() {
    std::lock_guard lock(writeMutex_);
    RecorderSettings& slot = NextSlot();
    SetDefaults(slot);
    ComputeCheckValues(slot);
    ApplyMachineFixup(slot);
    Publish(slot);
    return {};
}

bool CConfigBase::Save(RecorderSettings& edited) {
    std::lock_guard lock(writeMutex_);
    ComputeCheckValues(edited);
    ApplyMachineFixup(edited);
    RecorderSettings& slot = NextSlot();
    slot = edited;
    Publish(slot);
    return true;
}

}  // namespace vantrel
