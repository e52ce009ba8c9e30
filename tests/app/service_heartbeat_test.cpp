/*
 * Drives CServiceHeartbeat with a fake CServiceNotify that records each call as a line of text.
 * Replay feeds a sequence of EngineProgress values to Observe and, after each one, compares the
 * calls it caused and the interval NextObservation gives. Ready is told once, only when a web port
 * is known. Alive pings are sent only when the first progress value has changed since the previous
 * observation. Before ready the observer polls every 100 ms; afterwards it follows the watchdog
 * interval, which is 0 when there is none.
 */
#include "app/service_heartbeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using std::chrono::milliseconds;

// Listening and the watchdog interval are fixed when the fake is built, so each test picks whether
// a manager and a watchdog exist.
class CFakeNotify : public CServiceNotify {
  public:
    CFakeNotify(bool listening, milliseconds aliveInterval)
        : listening_(listening), aliveInterval_(aliveInterval) {}

    bool Listening() const override { return listening_; }
    void Ready(std::string_view status) override {
        calls.push_back("ready " + std::string(status));
    }
    void Status(std::string_view status) override {
        calls.push_back("status " + std::string(status));
    }
    void Alive() override { calls.push_back("alive"); }
    void Stopping() override { calls.push_back("stopping"); }
    milliseconds AliveInterval() const override { return aliveInterval_; }

    // The calls list is public so Replay can clear it before each step and compare it afterwards.
    std::vector<std::string> calls;

  private:
    const bool listening_;
    const milliseconds aliveInterval_;
};

// One observation, with the calls it must cause and the interval expected after it.
struct Step {
    EngineProgress progress;
    std::vector<std::string> calls;  // made by this observation
    milliseconds next;               // NextObservation after it
};

void Replay(CFakeNotify& notify, const std::vector<Step>& steps) {
    // A new heartbeat for each replay, so no ready or last-progress state carries over between
    // tests.
    CServiceHeartbeat heartbeat(notify);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Cleared so each step is judged only on the calls it made.
        notify.calls.clear();
        heartbeat.Observe(steps[i].progress);
        EXPECT_EQ(notify.calls, steps[i].calls) << "step " << i;
        EXPECT_EQ(heartbeat.NextObservation(), steps[i].next) << "step " << i;
    }
}

TEST(ServiceHeartbeat, AlivePingsFollowTheTicksAndStopWhenTheEngineIsStuck) {
    CFakeNotify notify(true, milliseconds(2000));
    // The first step is 0 and gives no ping. The step at 4 gives one. At 11 the port appears, so
    // ready comes before that step's ping, and the interval moves from 100 ms to the 2000 ms
    // watchdog. Repeating 11 gives no ping.
    Replay(notify, {
                       {{0, 0}, {}, milliseconds(100)},
                       {{4, 0}, {"alive"}, milliseconds(100)},
                       {{11, 38080},
                        {"ready Recording; web server on port 38080", "alive"},
                        milliseconds(2000)},
                       {{11, 38080}, {}, milliseconds(2000)},  // stuck: no ping
                       {{11, 38080}, {}, milliseconds(2000)},
                       {{12, 38080}, {"alive"}, milliseconds(2000)},
                       {{30, 0}, {"alive"}, milliseconds(2000)},  // ready is told once
                   });
}

// With a watchdog interval of 0, progress alone causes no call, and the interval becomes 0 once
// ready has been told.
TEST(ServiceHeartbeat, WithoutWatchdogOnlyReadinessIsTold) {
    CFakeNotify notify(true, milliseconds(0));
    Replay(notify, {
                       {{5, 0}, {}, milliseconds(100)},
                       {{11, 8080}, {"ready Recording; web server on port 8080"}, milliseconds(0)},
                   });
}

TEST(ServiceHeartbeat, StatusTellsWhyTheWebServerDoesNotListenYet) {
    CFakeNotify notify(true, milliseconds(0));
    const std::string failure = "HTTP Port Error 80 (Permission denied)";
    // The third field is the listen failure. It is told once as a status, and ready waits until a
    // port is non-zero.
    Replay(notify, {
                       {{5, 0, failure},
                        {"status Web server not listening: " + failure + "; trying again"},
                        milliseconds(100)},
                       {{9, 0, failure}, {}, milliseconds(100)},  // told once
                       {{11, 80, ""},
                        {"ready Recording; web server on port 80"},  // ready only with a listener
                        milliseconds(0)},
                   });
}

TEST(ServiceHeartbeat, ObservationIntervals) {
    struct Case {
        bool listening;
        milliseconds alive;
        milliseconds beforeReady;
    };
    // With no manager listening there is nothing to watch, so the interval is 0. Otherwise, before
    // ready, the interval is 100 ms or the watchdog interval if that is shorter: 5000 gives 100
    // and 40 gives 40.
    const Case cases[] = {
        {false, milliseconds(5000), milliseconds(0)},  // no manager: nothing to observe
        {true, milliseconds(5000), milliseconds(100)},
        {true, milliseconds(40), milliseconds(40)},  // a short watchdog is not missed
    };
    for (const Case& c : cases) {
        CFakeNotify notify(c.listening, c.alive);
        CServiceHeartbeat heartbeat(notify);
        EXPECT_EQ(heartbeat.NextObservation(), c.beforeReady) << c.alive.count();
    }
}

}  // namespace
}  // namespace vantrel
