/*
 * Tests the request slot of the base I/O object. RequestAdjustment and RequestRegisters post one
 * pending operation; a unit thread takes it with Take and finishes it with Complete. Meanwhile
 * RequestStatus shows the posted operation, then done or failed. A request larger than one
 * transaction fails at posting: it leaves the slot empty and traces one line. CancelRequest
 * detaches an operation already in flight, so a late completion cannot finish the request that
 * follows it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "io/io.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

// The base I/O object with its request slot in reach, as a unit thread sees it.
class SlotIo : public CIo {
  public:
    // Defaults is static so that it can run in the initializer list, before the base object
    // exists.
    SlotIo() : CIo(Defaults()) {}
    // Exposes the slot that the unit thread would normally take requests from.
    RequestSlot& Slot() { return request_; }

  private:
    static RecorderSettings Defaults() {
        RecorderSettings settings{};
        SetDefaults(settings);
        return settings;
    }
};

RequestBuffer Buffer(size_t bytes) {
    return std::make_shared<std::vector<uint8_t>>(bytes);
}

TEST(IoRequest, AdjustmentAndRegisterRequestsFillTheSlot) {
    struct Case {
        const char* name;
        void (*post)(CIo&, const RequestBuffer&);
        int32_t operation, address, count;
    };
    // An adjustment on channel n addresses the register pair 1004 + 10·n: channel 0 gives 1004 and
    // channel 15 gives 1154. A byte count becomes registers rounded up: 126 bytes give 63
    // registers, and 3 bytes give 2.
    const Case cases[] = {
        {"read AI1", [](CIo& io, const RequestBuffer& b) { io.RequestAdjustment(1, 0, b); }, 1,
         1004, 2},
        {"write AI16", [](CIo& io, const RequestBuffer& b) { io.RequestAdjustment(2, 15, b); }, 2,
         1154, 2},
        {"block", [](CIo& io, const RequestBuffer& b) { io.RequestRegisters(1, b, 2001, 126); }, 1,
         2001, 63},
        {"odd bytes", [](CIo& io, const RequestBuffer& b) { io.RequestRegisters(2, b, 2099, 3); },
         2, 2099, 2},
    };
    for (const Case& c : cases) {
        SlotIo io;
        const RequestBuffer buffer = Buffer(128);
        c.post(io, buffer);
        RequestSlot::Pending pending;
        // Posting must leave exactly this request in the slot, pointing to the caller's own
        // buffer.
        ASSERT_TRUE(io.Slot().Take(pending)) << c.name;
        EXPECT_EQ(pending.operation, c.operation) << c.name;
        EXPECT_EQ(pending.address, c.address) << c.name;
        EXPECT_EQ(pending.count, c.count) << c.name;
        EXPECT_EQ(pending.buffer, buffer) << c.name;
        // Right after posting, the status is the posted operation code.
        EXPECT_EQ(io.RequestStatus(0), c.operation) << c.name;
    }
}

TEST(IoRequest, RequestsBeyondOneTransactionFailBeforeTheUnitSeesThem) {
    struct Case {
        int32_t operation, byteCount;
        int32_t status;  // right after posting
    };
    // Byte counts are converted to registers rounded up, so 251 bytes ask for 126 registers and
    // fail just like 252 would.
    const Case cases[] = {
        {kRequestRead, 250, kRequestRead},     // 125 registers: the most one read carries
        {kRequestRead, 251, kRequestFailed},   // 126
        {kRequestRead, 256, kRequestFailed},   // 128
        {kRequestWrite, 246, kRequestWrite},   // 123 registers: the most one write carries
        {kRequestWrite, 247, kRequestFailed},  // 124
        {kRequestWrite, 256, kRequestFailed},  // 128
        {kRequestRead, -4, kRequestFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " of " << c.byteCount << " bytes");
        SlotIo io;
        TraceCapture trace;
        io.RequestRegisters(c.operation, Buffer(256), 2001, c.byteCount);
        EXPECT_EQ(io.RequestStatus(0), c.status);
        RequestSlot::Pending pending;
        // A refused request never reaches the slot, so the unit thread has nothing to take.
        EXPECT_EQ(io.Slot().Take(pending), c.status != kRequestFailed);
        // Each refusal traces exactly one line; an accepted request traces nothing.
        EXPECT_EQ(trace.Lines().size(), c.status == kRequestFailed ? 1u : 0u);
    }
}

TEST(IoRequest, CompletionReportsSuccessOrFailure) {
    for (const bool succeeded : {true, false}) {
        SlotIo io;
        io.RequestAdjustment(1, 3, Buffer(4));
        RequestSlot::Pending pending;
        ASSERT_TRUE(io.Slot().Take(pending));
        // Complete maps success to kRequestDone and failure to kRequestFailed, and leaves the slot
        // empty.
        io.Slot().Complete(pending, succeeded);
        EXPECT_EQ(io.RequestStatus(3), succeeded ? kRequestDone : kRequestFailed);
        EXPECT_FALSE(io.Slot().Take(pending));
    }
}

TEST(IoRequest, LateCompletionAfterCancelDoesNotFinishTheNextRequest) {
    SlotIo io;
    const RequestBuffer abandoned = Buffer(4);
    io.RequestAdjustment(1, 0, abandoned);
    RequestSlot::Pending inFlight;
    ASSERT_TRUE(io.Slot().Take(inFlight));
    // Cancelling reports the request as done at once, even though the unit thread still holds it.
    io.CancelRequest(0);
    EXPECT_EQ(io.RequestStatus(0), kRequestDone);

    io.RequestAdjustment(1, 1, Buffer(4));
    // The abandoned transfer ends now; its buffer is still alive through the request.
    (*inFlight.buffer)[0] = 0x12;
    io.Slot().Complete(inFlight, true);
    // The late completion leaves the new request untouched: its status is still the read code, and
    // it waits in the slot at address 1004 + 10·1.
    EXPECT_EQ(io.RequestStatus(1), kRequestRead);
    RequestSlot::Pending next;
    ASSERT_TRUE(io.Slot().Take(next));
    EXPECT_EQ(next.address, 1014);
}

TEST(IoRequest, BaseObjectReportsNoInputs) {
    SlotIo io;
    std::array<uint8_t, kFreshCount> fresh;
    std::array<int16_t, kAiCount> ai;
    std::array<int16_t, kDiCount> di;
    fresh.fill(1);
    ai.fill(7);
    di.fill(1);
    // The base object overwrites all three arrays with zeros and clears every fresh flag. It still
    // claims the unit is present.
    io.ReadInputs(fresh, ai, di);
    EXPECT_TRUE(std::ranges::all_of(fresh, [](uint8_t f) { return f == 0; }));
    EXPECT_TRUE(std::ranges::all_of(ai, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::ranges::all_of(di, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(io.IsUnitPresent(0));
}

}  // namespace
}  // namespace vantrel
