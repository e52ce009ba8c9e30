#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

class CRamfile;
class CRecordTrend;
struct PostAnswer;
struct PostContext;

// Registers the trend pages, in this order: GET /trend.json, /event.json, /trendconfig.json,
// /trend_dir.json, /trend_file.json, /trend_status.json, /over_view.json, POST /comment.txt
// and /trend_status.json (from this server's pages only); then the CSV exports.
void RegisterTrendApi(CRamfile& routes, CRecordTrend& trend);

// The stored file a request names with "s1=" .. "s5=" and "file=", below TREND; false when
// "file=" is missing, does not hold ".TRD", or any part may not be served.
bool StoredTrendPath(const char* request, std::string& path);

// Free space a trend.json answer keeps before each block it adds.
inline constexpr int32_t kTrendJsonReserve = 1024;
// Longest comment body accepted, in bytes.
inline constexpr int32_t kMaxCommentBody = 96;

// The handlers, as the route table calls them (owner is the CRecordTrend).
int32_t TrendJson(const char* request, char* buffer, int32_t capacity, void* owner);
int32_t EventJson(const char* request, char* buffer, int32_t capacity, void* owner);
int32_t TrendConfigJson(const char* request, char* buffer, int32_t capacity, void* owner);
int32_t TrendDirJson(const char* request, char* buffer, int32_t capacity, void* owner);
int32_t TrendFileJson(const char* request, char* buffer, int32_t capacity, void* owner);
// The recording state; a request that asks for a change (rec=) is refused with
// kGetRefusedPostOnly.
int32_t TrendStatusJson(const char* request, char* buffer, int32_t capacity, void* owner);
// Sets the recording mode named by rec= ("stop", "start" or "trig", in the query or else in the
// form body) and answers the state as TrendStatusJson does; 400 for any other value. A change is
// logged with the client's address.
void TrendStatusPost(const PostContext& context, const char* request, std::string_view body,
                     PostAnswer& answer, void* owner);
int32_t OverViewJson(const char* request, char* buffer, int32_t capacity, void* owner);
int32_t CommentTxt(const char* request, char* body, int32_t length, void* owner);
// CommentTxt for a request from a page of this server only (IsOwnPageRequest); others fail.
int32_t CommentFromOwnPage(const PostContext& context, const char* request, char* body,
                           int32_t length, void* owner);

}  // namespace vantrel
