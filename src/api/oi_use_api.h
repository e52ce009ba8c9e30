#pragma once

#include <cstdint>

namespace vantrel {

class CRamfile;
class CRecordTrend;

// GET /oi_use.json: {"Used":[16 × 0 or 1]}, 1 for each computed input (OI) whose function is not
// None, so that the overview can leave unused ones out; an empty answer before the first record.
void RegisterOiUseApi(CRamfile& routes, CRecordTrend& trend);

int32_t OiUseJson(const char* request, char* buffer, int32_t capacity, void* owner);

}  // namespace vantrel
