/*
 * Answers GET /publish_status.json either from a live CRecordPublish or from a CPublishHeld that
 * holds why publishing is held off; each RegisterPublishApi overload binds the same path to one of
 * the two handlers.
 */
#include "api/publish_api.h"

#include "json/json.h"
#include "publish/publish_held.h"
#include "publish/record_publish.h"
#include "web/ramfile.h"

namespace vantrel {

int32_t GetPublishStatus(const char* /*request*/, char* buffer, int32_t capacity, void* owner) {
    CJson json(buffer, capacity);
    json.Begin();
    const auto* publisher = static_cast<const CRecordPublish*>(owner);
    // A null owner stands for publishing off, and the answer holds only "state".
    if (publisher == nullptr) {
        json.AddString("state", "off");
        return json.End();
    }
    const PublishStatus status = publisher->Status();
    json.AddString("state", to_string(status.state));
    json.AddString("broker", status.broker);
    json.AddString("recorder", publisher->Recorder());
    json.AddInt("passwordSet", publisher->PasswordSet() ? 1 : 0);
    json.AddUInt64("spoolMessages", static_cast<uint64_t>(status.depth.messages));
    json.AddUInt64("spoolBytes", static_cast<uint64_t>(status.depth.bytes));
    // An oldestMs of 0 means the spool has no oldest message, so the age is 0; e.g. nowMs 125000
    // and oldestMs 5000 give 120 s, and a negative difference also gives 0.
    const int64_t ageMs = status.depth.oldestMs == 0 ? 0 : status.nowMs - status.depth.oldestMs;
    json.AddUInt64("oldestAgeSeconds", static_cast<uint64_t>(ageMs > 0 ? ageMs / 1000 : 0));
    json.AddUInt64("droppedItems", status.depth.dropped);
    json.AddString("lastError", status.lastError);
    return json.End();
}

int32_t GetPublishHeldStatus(const char* /*request*/, char* buffer, int32_t capacity, void* owner) {
    CJson json(buffer, capacity);
    json.Begin();
    json.AddString("state", "error");
    // The owner is dereferenced with no null test, so this route needs the CPublishHeld as its
    // owner.
    json.AddString("lastError", static_cast<const CPublishHeld*>(owner)->Fault());
    return json.End();
}

void RegisterPublishApi(CRamfile& routes, CRecordPublish* publisher) {
    routes.AddGet("/publish_status.json", publisher, GetPublishStatus);
}

void RegisterPublishApi(CRamfile& routes, CPublishHeld& held) {
    routes.AddGet("/publish_status.json", &held, GetPublishHeldStatus);
}

}  // namespace vantrel
