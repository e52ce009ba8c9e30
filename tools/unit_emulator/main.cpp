// vantrel-unit-emulator: serves one of the recorder's unit models over Modbus TCP on a loopback
// port or over Modbus RTU on a tty, for trying the USB and LAN modes without hardware.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "io/unit_information.h"
#include "io/unit_models.h"
#include "unit_emulator.h"

namespace {

// Only OnSignal sets this. volatile sig_atomic_t keeps the handler's write visible to the polling
// loop in main.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

constexpr std::string_view kUsage =
    "Usage: vantrel-unit-emulator [--model torvik-n16|selden-n16|selden-n4|CODE]\n"
    "                             (--tcp PORT | --rtu TTY) [--sine]\n"
    "                             [--fault NAME [--fault-delay MS]]\n"
    "Serves the registers of one I/O unit model until SIGINT or SIGTERM.\n"
    "  --model NAME      unit model, by name or model code (default: selden-n16)\n"
    "  --tcp PORT        Modbus TCP on 127.0.0.1:PORT (0: a free port, printed)\n"
    "  --rtu TTY         Modbus RTU on this terminal, e.g. one end of a socat pty pair\n"
    "  --sine            analog inputs follow sine waves instead of fixed values\n"
    "  --fault NAME      answer wrongly: none silent late bad-crc wrong-transaction\n"
    "                    exception close-connection bad-length duplicate\n"
    "  --fault-delay MS  how late a late answer comes\n"
    "  --help            show this text\n";

// Prints the usage to stderr and yields exit code 2, which main returns on any bad argument.
int Usage() {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}

// The three names map to their codes. Any other text is read as a decimal model code, and text
// without leading digits yields 0.
int32_t ModelCode(std::string_view name) {
    if (name == "torvik-n16") {
        return vantrel::kModelTorvikN16;
    }
    if (name == "selden-n16") {
        return vantrel::kModelSeldenN16;
    }
    if (name == "selden-n4") {
        return vantrel::kModelSeldenN4;
    }
    return static_cast<int32_t>(std::strtol(std::string(name).c_str(), nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
    using vantrel::emulator::CUnitEmulator;
    int32_t model = vantrel::kModelSeldenN16;
    std::string tty;
    // -1 means TCP was not chosen. A given port of 0 asks StartTcp for a free port.
    long tcpPort = -1;
    bool sine = false;
    vantrel::emulator::FaultRule rule;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option except --help and --sine takes the next argument as its value, which ++i
        // then skips.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (arg == "--sine") {
            sine = true;
            continue;
        }
        // An option that needs a value but comes last is a usage error.
        if (value == nullptr) {
            return Usage();
        }
        ++i;
        if (arg == "--model") {
            model = ModelCode(value);
        } else if (arg == "--tcp") {
            tcpPort = std::strtol(value, nullptr, 10);
        } else if (arg == "--rtu") {
            tty = value;
        } else if (arg == "--fault") {
            // An unknown fault name is a usage error; rule.fault then keeps its default.
            if (!vantrel::emulator::ParseFault(value, rule.fault)) {
                return Usage();
            }
        } else if (arg == "--fault-delay") {
            rule.delay = std::chrono::milliseconds(std::strtol(value, nullptr, 10));
        } else {
            return Usage();
        }
    }
    // Exactly one of --tcp and --rtu must be given: with both or neither, the two sides of == are
    // equal. A port above 65535 would not fit the uint16_t cast below.
    if ((tcpPort < 0) == tty.empty() || tcpPort > 65535) {
        return Usage();
    }
    // The emulator compares register 2099 with this code before it accepts writes to the LAN
    // block.
    CUnitEmulator unit(model, vantrel::LanWriteEnableCode(model));
    unit.SetWaveform(sine ? vantrel::emulator::Waveform::Sine : vantrel::emulator::Waveform::Fixed);
    unit.SetFault(rule);
    const bool started =
        tty.empty() ? unit.StartTcp(static_cast<uint16_t>(tcpPort)) : unit.StartRtu(tty);
    if (!started) {
        std::fprintf(stderr, "vantrel-unit-emulator: cannot serve on %s\n",
                     tty.empty() ? "the TCP port" : tty.c_str());
        return 1;
    }
    // Handlers are installed only after the server has started, so a signal that arrives earlier
    // still ends the process the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (tty.empty()) {
        // Port() reports the port actually bound, which differs from the argument when 0 was
        // given.
        std::printf("serving model %d on 127.0.0.1:%u\n", model, unit.Port());
    } else {
        std::printf("serving model %d on %s\n", model, tty.c_str());
    }
    std::fflush(stdout);
    // The server runs on its own thread and main only waits here. Returning destroys unit, and its
    // destructor stops that thread.
    while (stopRequested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
