/*
 * Answers GET /oi_use.json from the settings of the latest record, read through a
 * CRecordTrend::View: one 0 or 1 per OI setting.
 */
#include "api/oi_use_api.h"

#include "json/json.h"
#include "trend/record_trend.h"
#include "web/ramfile.h"

namespace vantrel {

int32_t OiUseJson(const char*, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(*static_cast<CRecordTrend*>(owner));
    const RecorderSettings* settings = trend.Settings();
    // Before any record there are no settings, and the answer length is 0.
    if (settings == nullptr)
        return 0;
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenArray("Used");
    for (const OiSettings& oi : settings->CFG_OI)
        json.AddIntElement(oi.TYPE != OiType::None ? 1 : 0);
    json.CloseArray();
    return json.End();
}

void RegisterOiUseApi(CRamfile& routes, CRecordTrend& trend) {
    routes.AddGet("/oi_use.json", &trend, OiUseJson);
}

}  // namespace vantrel
