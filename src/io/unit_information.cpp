/*
 * Decodes the 44 information registers and keeps a process-wide table of the last result per unit
 * position. The table is a function-local static behind one mutex. Indices outside
 * 0..kUnitTableSize−1 are ignored on writes and read back as an empty entry.
 */
#include "io/unit_information.h"

#include <algorithm>

#include "storage/thread_annotations.h"

namespace vantrel {

namespace {

struct UnitTable {
    Mutex lock;
    std::array<UnitInformation, kUnitTableSize> entries GUARDED_BY(lock){};
};

UnitTable& Table() {
    static UnitTable table;
    return table;
}

bool InTable(int32_t unitIndex) {
    return unitIndex >= 0 && unitIndex < kUnitTableSize;
}

// Each register holds two characters, the high byte first.
template <size_t N>
void UnpackText(const uint16_t* regs, char (&text)[N]) {
    // Example: text1 (N = 17) takes 16 characters from 8 registers, high byte first. The last byte
    // is always set to the terminator.
    for (size_t i = 0; i + 1 < N; ++i) {
        const uint16_t value = regs[i / 2];
        text[i] = static_cast<char>(i % 2 == 0 ? value >> 8 : value & 0xFF);
    }
    text[N - 1] = '\0';
}

}  // namespace

// Offsets: 0..3 versions and model, 4..11 text1, 12..27 text2, 28..35 data1, 36..43 data2. Only
// version1 is read as signed.
UnitInformation ParseUnitInformation(const std::array<uint16_t, kUnitInformationCount>& regs) {
    UnitInformation info;
    info.version1 = static_cast<int16_t>(regs[0]);
    info.version2 = regs[1];
    info.version3 = regs[2];
    info.modelCode = regs[3];
    UnpackText(&regs[4], info.text1);
    UnpackText(&regs[12], info.text2);
    std::copy(&regs[28], &regs[36], info.data1);
    std::copy(&regs[36], &regs[44], info.data2);
    return info;
}

std::string_view UnitDisplayName(int32_t modelCode) {
    switch (modelCode) {
        case kModelTorvikN16:
            return "TORVIK-N16";
        case kModelSeldenN16:
            return "SELDEN-N16";
        case kModelSeldenN4:
            return "SELDEN-N4";
        default:
            return {};
    }
}

std::string UnitAboutText(const UnitInformation& info) {
    const std::string_view name = UnitDisplayName(info.modelCode);
    // An unknown model gives an empty line rather than versions without a name.
    if (name.empty()) {
        return {};
    }
    return std::string(name) + " (" + std::to_string(info.version1) + "." +
           std::to_string(info.version2) + "." + std::to_string(info.version3) + ")";
}

void SetUnitTableEntry(int32_t unitIndex, const UnitInformation& info) {
    if (InTable(unitIndex)) {
        UnitTable& table = Table();
        MutexLock hold(table.lock);
        table.entries[unitIndex] = info;
    }
}

void ClearUnitTableEntry(int32_t unitIndex) {
    SetUnitTableEntry(unitIndex, UnitInformation{});
}

UnitInformation UnitTableEntry(int32_t unitIndex) {
    if (!InTable(unitIndex)) {
        return {};
    }
    UnitTable& table = Table();
    MutexLock hold(table.lock);
    return table.entries[unitIndex];
}

// Locks each entry separately, so a reader may see some positions cleared and others not yet.
void ClearUnitTable() {
    for (int32_t i = 0; i < kUnitTableSize; ++i) {
        ClearUnitTableEntry(i);
    }
}

}  // namespace vantrel
