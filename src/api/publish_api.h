#pragma once

#include <cstdint>

namespace vantrel {

class CRamfile;
class CPublishHeld;
class CRecordPublish;

// GET /publish_status.json: the publisher's link state, broker, spool depth and the age of its
// oldest message; {"state":"off"} when publishing is off (owner null). The password is never
// shown, only whether one is set.
int32_t GetPublishStatus(const char* request, char* buffer, int32_t capacity, void* owner);

// GET /publish_status.json while publishing is held off: {"state":"error","lastError":...}
// with the reason (owner: the CPublishHeld).
int32_t GetPublishHeldStatus(const char* request, char* buffer, int32_t capacity, void* owner);

void RegisterPublishApi(CRamfile& routes, CRecordPublish* publisher);
void RegisterPublishApi(CRamfile& routes, CPublishHeld& held);

}  // namespace vantrel
