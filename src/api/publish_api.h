#pragma once

#include <cstdint>

namespace vantrel {

class CRamfile;
class CRecordPublish;

// GET /publish_status.json: the publisher's link state, broker, spool depth and the age of its
// oldest message; {"state":"off"} when publishing is off (owner null). The password is never
// shown, only whether one is set.
int32_t GetPublishStatus(const char* request, char* buffer, int32_t capacity, void* owner);

void RegisterPublishApi(CRamfile& routes, CRecordPublish* publisher);

}  // namespace vantrel
