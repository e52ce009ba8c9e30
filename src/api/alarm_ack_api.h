#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

class CRamfile;
class CRecordTrend;
struct PostContext;

// Acknowledgements of channels in an alarm zone, kept apart from the recorder's own files:
// POST /alarm_ack.txt (body "<channel>\t<zone>\t<since>", e.g. "AI1\tHIGH\t20240501120000000")
// from a page of this server only, for a zone the alarm panel can show (a named zone in use on
// the channel, by the settings of the latest record); each one is appended as a line of
// tab-separated fields to kAckFile with who, when and from which address, and put as a comment
// on the newest block of the trend buffer, so that it reaches the TRD file and the event lists.
// GET /alarm_ack.json answers
// {"Ack":[{"Time","User","Address","Channel","Zone","Since"} per kept line, oldest first]}.
void RegisterAlarmAckApi(CRamfile& routes, CRecordTrend& trend);

inline constexpr std::string_view kAckFile = "ALARM_ACK.txt";
// Lines kept in kAckFile; older ones are dropped when it is rewritten.
inline constexpr size_t kAckKeep = 1000;
// Colour of the comment an acknowledgement leaves in the trend.
inline constexpr uint32_t kAckColor = 0x1F9D55;

int32_t AlarmAckTxt(const PostContext& context, const char* request, char* body, int32_t length,
                    void* owner);
int32_t AlarmAckJson(const char* request, char* buffer, int32_t capacity, void* owner);

}  // namespace vantrel
