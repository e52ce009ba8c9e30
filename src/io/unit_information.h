#pragma once

// What a unit reports about itself in registers 3001..3044, and the process-wide table of the
// four unit positions that the about box shows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr int32_t kUnitInformationRegister = 3001;
inline constexpr int32_t kUnitInformationCount = 44;
inline constexpr int32_t kUnitTableSize = 4;

// Model codes the units report in register 3004.
inline constexpr int32_t kModelTorvikN16 = 1;
inline constexpr int32_t kModelSeldenN16 = 257;
inline constexpr int32_t kModelSeldenN4 = 258;

struct UnitInformation {
    int32_t version1 = 0;
    int32_t version2 = 0;
    int32_t version3 = 0;
    int32_t modelCode = 0;
    char text1[17] = {};
    char text2[33] = {};
    uint16_t data1[8] = {};
    uint16_t data2[8] = {};
};

UnitInformation ParseUnitInformation(const std::array<uint16_t, kUnitInformationCount>& regs);

// "TORVIK-N16", "SELDEN-N16", "SELDEN-N4"; empty for any other code.
std::string_view UnitDisplayName(int32_t modelCode);
// The about box line of one table position: name and " (%d.%d.%d)"; empty for an unknown model.
std::string UnitAboutText(const UnitInformation& info);

// The table, guarded for the about box reading it while unit threads update it.
void SetUnitTableEntry(int32_t unitIndex, const UnitInformation& info);
void ClearUnitTableEntry(int32_t unitIndex);
UnitInformation UnitTableEntry(int32_t unitIndex);
void ClearUnitTable();

}  // namespace vantrel
