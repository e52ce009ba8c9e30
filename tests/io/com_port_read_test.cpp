// How CComPort::ReadBytes takes a reply that arrives in pieces, on a bare pseudo-terminal pair:
// the test writes the unit's side itself, so it chooses where the reply breaks and for how long.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "io/com_port.h"

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class PtyPort : public ::testing::Test {
  protected:
    void SetUp() override {
        unit_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(unit_, 0);
        ASSERT_EQ(grantpt(unit_), 0);
        ASSERT_EQ(unlockpt(unit_), 0);
        const char* name = ptsname(unit_);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(port_.OpenPath(name));
    }
    void TearDown() override {
        port_.ClosePort();
        if (unit_ >= 0) {
            close(unit_);
        }
    }

    void Send(const Bytes& bytes, size_t from, size_t to) {
        ASSERT_EQ(write(unit_, bytes.data() + from, to - from), static_cast<ssize_t>(to - from));
    }

    int unit_ = -1;
    CComPort port_;
};

// A read of 34 registers' reply: header, 68 data bytes, CRC.
Bytes Reply() {
    Bytes reply = {0x01, 0x03, 68};
    for (uint8_t i = 0; i < 70; ++i) {
        reply.push_back(i);
    }
    return reply;
}

TEST_F(PtyPort, ReplySplitByAGapWithinTheReplyLimitIsReadWhole) {
    struct Case {
        size_t splitAt;
        std::chrono::milliseconds gap;
    };
    // Gaps shorter and longer than one wait step, breaks inside the header and the data.
    const Case cases[] = {{1, 0ms}, {2, 5ms}, {3, 30ms}, {40, 120ms}, {72, 15ms}};
    const Bytes reply = Reply();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.splitAt << " bytes, then " << c.gap.count() << " ms");
        std::thread unit([&] {
            Send(reply, 0, c.splitAt);
            std::this_thread::sleep_for(c.gap);
            Send(reply, c.splitAt, reply.size());
        });
        Bytes read(reply.size());
        EXPECT_TRUE(port_.ReadBytes(read.data(), read.size()));
        unit.join();
        EXPECT_EQ(read, reply);
        EXPECT_TRUE(port_.IsOpen());
    }
}

TEST_F(PtyPort, BytesBeyondTheLengthAskedForWaitForTheNextRead) {
    const Bytes reply = Reply();
    Send(reply, 0, reply.size());
    Bytes header(3);
    ASSERT_TRUE(port_.ReadBytes(header.data(), header.size()));
    EXPECT_EQ(header, Bytes(reply.begin(), reply.begin() + 3));
    Bytes rest(reply.size() - 3);
    ASSERT_TRUE(port_.ReadBytes(rest.data(), rest.size()));
    EXPECT_EQ(rest, Bytes(reply.begin() + 3, reply.end()));
}

}  // namespace
}  // namespace vantrel
