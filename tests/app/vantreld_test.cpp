// Runs the vantreld program on a scratch data folder.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../storage/storage_fixture.h"
#include "app/service_notify.h"
#include "child_process.h"
#include "config/config_base.h"
#include "loopback.h"
#include "vantrel_version.h"
#include "web/access_gate.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using test::CommandOutput;
using test::ReadText;

// The service manager's end of $NOTIFY_SOCKET: a datagram socket in the test's folder.
class NotifySocket {
  public:
    // Copying at most sizeof sun_path - 1 bytes into a zeroed address keeps the path terminated.
    // bound_ lets the test stop early when binding failed.
    explicit NotifySocket(const std::string& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() { close(fd_); }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool Bound() const { return bound_; }
    // The next message, or empty when none came within the safety net.
    std::string Next() {
        // Waits up to 30 s. Each recv takes one whole datagram of up to 512 bytes.
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 30000) != 1)
            return {};
        char buffer[512];
        const ssize_t size = recv(fd_, buffer, sizeof buffer, 0);
        return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

// One run of vantreld; standard error goes to a file.
class Daemon : public test::CChildProcess {
  public:
    Daemon(const std::vector<std::string>& arguments, const std::string& errorFile)
        : CChildProcess(VANTRELD_PATH, arguments, errorFile) {}
};

// A run of vantreld in a network namespace of its own, for a data folder that cannot name a
// port (one that is missing, or whose config.xml is refused and so gives way to every default):
// the default port there collides with no other test and no recorder of the machine, and no
// other host reaches it.
class IsolatedDaemon : public test::CChildProcess {
  public:
    IsolatedDaemon(const std::vector<std::string>& arguments, const std::string& errorFile)
        : CChildProcess("unshare", InOwnNetwork(arguments), errorFile) {}

  private:
    static std::vector<std::string> InOwnNetwork(const std::vector<std::string>& arguments) {
        // unshare --net gives the program a network namespace of its own. --map-root-user lets an
        // unprivileged user create it.
        std::vector<std::string> words{"--net", "--map-root-user", VANTRELD_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
};

class VantreldTest : public test::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        // A free loopback port is chosen for each test and written into config.xml by WriteConfig.
        port_ = FreeLoopbackPort();
    }

    void WriteConfig() {
        CConfigBase config;
        // Default settings with only the web port changed, so the daemon listens where the test
        // looks.
        RecorderSettings settings = *config.Current();
        settings.CFG_WEB.PORT = static_cast<uint32_t>(port_);
        ASSERT_TRUE(config.Save(settings));
    }

    // The data folder also serves as the HTML folder. It has no index.html, so an accepted login
    // gets 404 and a refused one gets 401.
    std::vector<std::string> Arguments() const { return {"--data", folder_, "--html", folder_}; }
    std::string LogText() const { return ReadText(folder_ + "Log.txt"); }
    std::string ErrorFile(const char* name) const { return folder_ + name; }

    template <typename Condition>
    static bool WaitFor(Condition condition) {
        // Polls every 20 ms and gives up after 30 s.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    int32_t port_ = 0;
};

TEST_F(VantreldTest, RunsRefusesASecondInstanceAndStopsOnSigterm) {
    WriteConfig();
    Daemon first(Arguments(), ErrorFile("first.err"));
    ASSERT_TRUE(first.Running());
    // The web server starts after the engine's warm-up: the engine is running.
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    EXPECT_NE(LogText().find("Start Vantrel\n"), std::string::npos);

    Daemon second(Arguments(), ErrorFile("second.err"));
    // While the first instance holds the lock, a second one exits 1 with this exact message.
    EXPECT_EQ(second.Wait(30s), 1);
    EXPECT_EQ(ReadText(ErrorFile("second.err")), "Vantrel is already started.\n");

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(30s), 0);
    const std::string log = LogText();
    const size_t start = log.find("Start Vantrel\n");
    const size_t close = log.find("Close Vantrel\n");
    ASSERT_NE(close, std::string::npos);
    EXPECT_LT(start, close);
    // The second, refused start did not log a start of its own: only one "Start Vantrel" appears.
    EXPECT_EQ(log.find("Start Vantrel\n", start + 1), std::string::npos);
    EXPECT_FALSE(AcceptsOnLoopback(port_));

    // The lock went with the process: the next start works and stops on SIGINT.
    Daemon third(Arguments(), ErrorFile("third.err"));
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    third.Signal(SIGINT);
    EXPECT_EQ(third.Wait(30s), 0);
}

TEST_F(VantreldTest, KilledInstanceDoesNotBlockTheNextStart) {
    WriteConfig();
    {
        Daemon crashed(Arguments(), ErrorFile("crashed.err"));
        ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
        crashed.Signal(SIGKILL);
        // Wait reports death by a signal as 128 plus the signal number.
        EXPECT_EQ(crashed.Wait(30s), 128 + SIGKILL);
    }
    Daemon next(Arguments(), ErrorFile("next.err"));
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(30s), 0);
}

TEST_F(VantreldTest, RefusedConfigIsReportedAndLoggedOnce) {
    // The XML is cut off inside <PORT>. The refused file falls back to every default, including
    // the port, so the daemon runs isolated.
    std::ofstream(folder_ + "config.xml") << "<VTR1><CFG_WEB><PORT>not a port";
    IsolatedDaemon daemon(Arguments(), ErrorFile("daemon.err"));
    ASSERT_TRUE(WaitFor([&] { return LogText().find("Start Vantrel") != std::string::npos; }));
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(30s), 0);
    // Column 32 is just past the 31 characters written, where the parser ran out of input.
    const std::string message =
        "ERROR: config.xml (XML Parse: line 1, column 32: no element found)";
    EXPECT_EQ(ReadText(ErrorFile("daemon.err")), message + "\n");
    const std::string log = LogText();
    const size_t logged = log.find(" " + message + "\n");
    // The error is logged before the start line, and the second search checks that it is logged
    // only once.
    EXPECT_LT(logged, log.find("Start Vantrel\n"));
    EXPECT_EQ(log.find("ERROR: config.xml", logged + message.size()), std::string::npos) << log;
}

TEST_F(VantreldTest, BadCertificateStopsTheStartWithAClearError) {
    WriteConfig();
    const std::string garbage = folder_ + "garbage.pem";
    std::ofstream(garbage) << "not a certificate\n";
    std::vector<std::string> arguments = Arguments();
    arguments.insert(arguments.end(), {"--tls-cert", garbage, "--tls-key", garbage});
    Daemon daemon(arguments, ErrorFile("daemon.err"));
    // The start ends with exit code 1, the message prefix appears on standard error and in
    // Log.txt, and the port never opens.
    EXPECT_EQ(daemon.Wait(30s), 1);
    const std::string message = "ERROR: HTTPS certificate " + garbage + ": ";
    EXPECT_EQ(ReadText(ErrorFile("daemon.err")).substr(0, message.size()), message);
    EXPECT_NE(LogText().find(message), std::string::npos);
    EXPECT_FALSE(AcceptsOnLoopback(port_));
}

// An https.conf the program cannot read must not leave the port speaking plain HTTP: a folder
// stands in for a file the service's user may not open, as root opens any file.
TEST_F(VantreldTest, UnreadableHttpsSettingsStopTheStart) {
    WriteConfig();
    std::filesystem::create_directory(folder_ + "https.conf");
    const std::string message = "ERROR: https.conf (cannot be read: Is a directory)";
    // Each program, including the tray application when it is built, must refuse the start. The
    // tray runs with Qt's offscreen platform so it needs no display.
    std::vector<std::string> programs = {VANTRELD_PATH};
#ifdef VANTREL_TRAY_PATH
    programs.push_back(VANTREL_TRAY_PATH);
#endif
    const test::EnvOverride offscreen("QT_QPA_PLATFORM", "offscreen");
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        test::CChildProcess run(program, Arguments(), ErrorFile("program.err"));
        EXPECT_EQ(run.Wait(30s), 1);
        EXPECT_NE(ReadText(ErrorFile("program.err")).find(message + "\n"), std::string::npos);
        EXPECT_NE(LogText().find(" " + message + "\n"), std::string::npos) << LogText();
        EXPECT_FALSE(AcceptsOnLoopback(port_));
        // Log.txt is removed so the next program's check sees only its own line.
        std::filesystem::remove(folder_ + "Log.txt");
    }
}

TEST_F(VantreldTest, OwnCertificateServesHttpsAndItsFingerprintIsLogged) {
    WriteConfig();
    std::ofstream(folder_ + "https.conf") << "enabled = on\n";
    Daemon daemon(Arguments(), ErrorFile("daemon.err"));
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    const std::string certificate = folder_ + "https_cert.pem";
    int status = 0;
    // Verified against the recorder's own certificate: the default login is asked for.
    EXPECT_EQ(CommandOutput("curl -s -o /dev/null -w '%{http_code}' --cacert " + certificate +
                                " https://127.0.0.1:" + std::to_string(port_) + "/index.html",
                            status),
              "401");
    const std::string fingerprint =
        CommandOutput("openssl x509 -noout -fingerprint -sha256 -in " + certificate, status);
    // openssl prints the fingerprint after "="; that part must appear in the log line.
    const size_t equals = fingerprint.find('=');
    ASSERT_NE(equals, std::string::npos) << fingerprint;
    EXPECT_NE(LogText().find("HTTPS certificate SHA-256 " + fingerprint.substr(equals + 1)),
              std::string::npos)
        << LogText();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(30s), 0);
}

TEST_F(VantreldTest, CheckConfigListsEveryFault) {
    const std::string file = folder_ + "hand.xml";
    std::ofstream(file) << "<VTR1>\n<CFG_COM><COM_PORT>21</COM_PORT></CFG_COM>\n"
                           "<CFG_TYPE><COMM>usb</COMM></CFG_TYPE>\n<CFG_WEB></VTR1>\n";
    int status = 0;
    const std::string text =
        CommandOutput(std::string(VANTRELD_PATH) + " --check-config " + file, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(text, file +
                        ": refused\n"
                        "line 2: <VTR1><CFG_COM><COM_PORT>: \"21\" refused (accepted: 1..20)\n"
                        "line 3: <VTR1><CFG_TYPE><COMM>: \"usb\" refused (accepted: Demo, Usb, "
                        "Lan)\n"
                        "XML Parse: line 4, column 12: mismatched tag\n");
}

TEST_F(VantreldTest, MissingDataFolderIsCreated) {
    const std::string data = folder_ + "made/deeper";
    // Two missing levels are created. "made" is checked for owner-only permissions.
    IsolatedDaemon daemon({"--data", data, "--html", folder_}, ErrorFile("daemon.err"));
    ASSERT_TRUE(WaitFor(
        [&] { return ReadText(data + "/Log.txt").find("Start Vantrel") != std::string::npos; }));
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(30s), 0);
    EXPECT_EQ(std::filesystem::status(folder_ + "made").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    std::ofstream(folder_ + "file") << "x";
    // A plain file in the path stops the start with exit code 1, and the message names the file.
    Daemon blocked({"--data", folder_ + "file/sub"}, ErrorFile("blocked.err"));
    EXPECT_EQ(blocked.Wait(30s), 1);
    EXPECT_EQ(ReadText(ErrorFile("blocked.err")),
              "Vantrel cannot create its data folder " + folder_ + "file: Not a directory\n");
}

TEST_F(VantreldTest, CheckConfigJudgesAFileWithoutTouchingIt) {
    WriteConfig();
    Daemon valid({"--data", folder_, "--check-config"}, ErrorFile("valid.err"));
    EXPECT_EQ(valid.Wait(30s), 0);

    const std::string refused = "<VTR1><CFG_COM><COM_PORT>21</COM_PORT></CFG_COM></VTR1>";
    std::ofstream(folder_ + "hand.xml") << refused;
    Daemon check({"--check-config", folder_ + "hand.xml"}, ErrorFile("check.err"));
    EXPECT_EQ(check.Wait(30s), 1);
    // A refused file keeps its content, and no ".bad" copy appears beside it.
    EXPECT_EQ(ReadText(folder_ + "hand.xml"), refused);
    EXPECT_FALSE(std::ifstream(folder_ + "hand.xml.bad").good());
}

// A data folder without config.xml is a fresh recorder's: defaults, not a fault. A file named on
// the command line must be there.
TEST_F(VantreldTest, CheckConfigWithoutConfigXmlSaysDefaultsAreUsed) {
    // A missing config.xml in the data folder gives exit code 0 and a note about defaults. A
    // missing file named on the command line is refused with exit code 1.
    const struct {
        std::string arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {"--data " + folder_ + " --check-config", 0,
         folder_ + "config.xml: not found; the recorder starts with the default settings\n"},
        {"--check-config " + folder_ + "hand.xml", 1,
         folder_ + "hand.xml: refused\nFile not found.\n"},
    };
    for (const auto& c : cases) {
        int status = 0;
        EXPECT_EQ(CommandOutput(std::string(VANTRELD_PATH) + " " + c.arguments, status), c.output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << c.arguments;
    }
}

TEST_F(VantreldTest, HelpAndBadOptions) {
    Daemon help({"--help"}, ErrorFile("help.err"));
    EXPECT_EQ(help.Wait(30s), 0);
    Daemon bad({"--bogus"}, ErrorFile("bad.err"));
    // An unknown option exits 2 and puts the usage text on standard error.
    EXPECT_EQ(bad.Wait(30s), 2);
    EXPECT_NE(ReadText(ErrorFile("bad.err")).find("Usage: vantreld"), std::string::npos);
}

// The status code curl gets for a GET with a login, over IPv4 or IPv6 loopback.
std::string HttpCode(int32_t port, const std::string& login, const char* host = "127.0.0.1") {
    int status = 0;
    // -g turns off curl's URL globbing so a bracketed IPv6 host such as "[::1]" is passed through
    // as written.
    return CommandOutput("curl -s -g -o /dev/null -w '%{http_code}' -u '" + login + "' http://" +
                             host + ":" + std::to_string(port) + "/index.html",
                         status);
}

// vantreld --set-login with standard input from a pipe; the exit code, standard error in error.
int SetLogin(const std::string& folder, const std::string& user, const std::string& input,
             std::string& error) {
    const std::string errorFile = folder + "set_login.err";
    int status = 0;
    // printf turns the "\n" and "\r" escapes in the inputs into real characters. --lang en fixes
    // the language of the messages compared below.
    CommandOutput("printf '" + input + "' | " + VANTRELD_PATH + " --data " + folder +
                      " --lang en --set-login '" + user + "' 2>" + errorFile,
                  status);
    error = ReadText(errorFile);
    // -1 stands for a run that did not end with an exit code, such as one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(VantreldTest, SetLoginReadsStandardInputAndChecksTheRules) {
    WriteConfig();
    std::string error;
    const struct {
        const char* user;
        const char* input;
        const char* message;  // on standard error when refused
    } refused[] = {
        {"bad-name", "secret_1\\n", "Login: 1 to 32 bytes of letters, digits and \"_\"\n"},
        {"", "secret_1\\n", "Login: 1 to 32 bytes of letters, digits and \"_\"\n"},
        {"a23456789012345678901234567890123", "secret_1\\n",
         "Login: 1 to 32 bytes of letters, digits and \"_\"\n"},
        {"bob", "pass word\\n", "Password: up to 32 bytes of letters, digits and \"_\"\n"},
        {"bob", "", "No password on standard input.\n"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(SetLogin(folder_, c.user, c.input, error), 1) << c.user;
        EXPECT_EQ(error, c.message) << c.user;
    }
    // None of the refusals wrote the name into config.xml.
    EXPECT_EQ(ReadText(folder_ + "config.xml").find("bob"), std::string::npos);

    // The trailing CRLF is stripped, so the stored password is secret_1 with no "\r".
    ASSERT_EQ(SetLogin(folder_, "bob", "secret_1\\r\\n", error), 0) << error;
    const std::string config = ReadText(folder_ + "config.xml");
    EXPECT_NE(config.find("<LOGIN>bob</LOGIN>"), std::string::npos) << config;
    EXPECT_NE(config.find("<PASSWORD>secret_1</PASSWORD>"), std::string::npos) << config;
    // Every other setting stays as it was.
    EXPECT_NE(config.find("<PORT>" + std::to_string(port_) + "</PORT>"), std::string::npos);
    EXPECT_NE(LogText().find("Web login set to bob from the command line"), std::string::npos);

    // A config.xml the recorder would refuse is not overwritten with defaults.
    std::ofstream(folder_ + "config.xml") << "<VTR1><CFG_WEB><PORT>not a port";
    // A config.xml the recorder refuses makes --set-login exit 1, and the file keeps its exact
    // bytes.
    EXPECT_EQ(SetLogin(folder_, "carol", "secret_2\\n", error), 1);
    EXPECT_NE(error.find("config.xml is refused"), std::string::npos) << error;
    EXPECT_EQ(ReadText(folder_ + "config.xml"), "<VTR1><CFG_WEB><PORT>not a port");
}

TEST_F(VantreldTest, ARunningRecorderTakesALoginSetFromTheCommandLineAtOnce) {
    WriteConfig();
    Daemon daemon(Arguments(), ErrorFile("daemon.err"));
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    // With no login in config.xml, the built-in login is logged as in force and is accepted.
    EXPECT_NE(LogText().find("The built-in login is in force"), std::string::npos);
    EXPECT_EQ(HttpCode(port_, "admin:tulvo"), "404");  // no index.html in the folder: served

    std::string error;
    ASSERT_EQ(SetLogin(folder_, "bob", "secret_1\\n", error), 0) << error;
    // The running daemon takes up the changed config.xml without a restart. The new login is
    // served, and the built-in one now gets 401.
    ASSERT_TRUE(WaitFor([&] { return HttpCode(port_, "bob:secret_1") == "404"; }));
    EXPECT_EQ(HttpCode(port_, "admin:tulvo"), "401");
    EXPECT_NE(LogText().find("Settings taken from config.xml"), std::string::npos);

    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(30s), 0);
    // The recorder did not write its old record over the new login at the stop.
    EXPECT_NE(ReadText(folder_ + "config.xml").find("<LOGIN>bob</LOGIN>"), std::string::npos);
}

TEST_F(VantreldTest, WebConfChoosesTheAddressAndABadOneStopsTheStart) {
    WriteConfig();
    std::ofstream(folder_ + "web.conf") << "listen = ::1\n";
    {
        Daemon daemon(Arguments(), ErrorFile("daemon.err"));
        // With listen = ::1 only the IPv6 loopback answers; the IPv4 check below must find
        // nothing.
        ASSERT_TRUE(WaitFor([&] { return HttpCode(port_, "admin:tulvo", "[::1]") == "404"; }));
        EXPECT_FALSE(AcceptsOnLoopback(port_));
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(30s), 0);
    }
    {
        // --listen wins over the file.
        std::vector<std::string> arguments = Arguments();
        arguments.insert(arguments.end(), {"--listen", "127.0.0.1"});
        Daemon daemon(arguments, ErrorFile("daemon.err"));
        ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
        // curl reports "000" when no connection could be made, which shows --listen replaced the
        // file's address.
        EXPECT_EQ(HttpCode(port_, "admin:tulvo", "[::1]"), "000");
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(30s), 0);
    }
    std::ofstream(folder_ + "web.conf") << "allowed_hosts = recorder\nlisten = anywhere\n";
    Daemon bad(Arguments(), ErrorFile("bad.err"));
    EXPECT_EQ(bad.Wait(30s), 1);
    const std::string message = "ERROR: web.conf (line 2: \"anywhere\" refused for listen)";
    EXPECT_EQ(ReadText(ErrorFile("bad.err")), message + "\n");
    EXPECT_NE(LogText().find(message), std::string::npos);
    EXPECT_FALSE(AcceptsOnLoopback(port_));
}

TEST_F(VantreldTest, VersionIsTheSameForEveryProgram) {
    std::vector<std::string> programs{VANTRELD_PATH, VANTREL_COLLECT_PATH};
#ifdef VANTREL_TRAY_PATH
    // The tray application answers before it needs a display.
    programs.push_back("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                       std::string(VANTREL_TRAY_PATH));
#endif
    for (const std::string& program : programs) {
        int status = -1;
        // Every program, the tray application included when it is built, prints the same version
        // line and exits 0.
        EXPECT_EQ(CommandOutput(program + " --version", status), "Vantrel Ver2.0.0.1 (18)\n")
            << program;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
    }
    EXPECT_EQ(kVersionText, "Vantrel Ver2.0.0.1 (18)");
}

// A service manager listening on $NOTIFY_SOCKET with a watchdog: ready once the web server
// listens, then watchdog pings from the running engine, and a word when it stops.
TEST_F(VantreldTest, TellsTheServiceManagerReadyAliveAndStopping) {
    WriteConfig();
    NotifySocket manager(folder_ + "notify");
    ASSERT_TRUE(manager.Bound());
    const test::EnvOverride socket("NOTIFY_SOCKET", folder_ + "notify");
    // A 400000 µs watchdog is 400 ms.
    const test::EnvOverride watchdog("WATCHDOG_USEC", "400000");
    Daemon daemon(Arguments(), ErrorFile("daemon.err"));

    // Watchdog pings may come before READY, so they are skipped until another message arrives.
    std::string message = manager.Next();
    while (message == "WATCHDOG=1")
        message = manager.Next();
    EXPECT_EQ(message, "READY=1\nSTATUS=Recording; web server on port " + std::to_string(port_));
    EXPECT_TRUE(AcceptsOnLoopback(port_));
    for (int ping = 0; ping < 3; ++ping)
        EXPECT_EQ(manager.Next(), "WATCHDOG=1");

    daemon.Signal(SIGTERM);
    // Pings sent while stopping are skipped in the same way before STOPPING=1.
    message = manager.Next();
    while (message == "WATCHDOG=1")
        message = manager.Next();
    EXPECT_EQ(message, "STOPPING=1");
    EXPECT_EQ(daemon.Wait(30s), 0);
}

// Under systemd standard error is a journal stream named by $JOURNAL_STREAM: each Log.txt line
// goes there too, with the journal's priority prefix, and nothing else does.
TEST_F(VantreldTest, LogLinesGoToTheJournalStream) {
    WriteConfig();
    const std::string errorFile = ErrorFile("journal.err");
    // An empty file becomes standard error. Its device and inode numbers, in "dev:ino" form, are
    // put in JOURNAL_STREAM, so the daemon finds that its standard error is the named stream.
    std::ofstream{errorFile};
    struct stat info {};
    ASSERT_EQ(stat(errorFile.c_str(), &info), 0);
    const test::EnvOverride stream("JOURNAL_STREAM",
                                   std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino));
    Daemon daemon(Arguments(), errorFile);
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(port_); }));
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(30s), 0);
    // Exactly three lines, each with priority <6>; only log lines reach the stream.
    EXPECT_EQ(ReadText(errorFile),
              "<6>Start Vantrel\n<6>" + std::string(kBuiltInLoginLogLine) + "\n<6>Close Vantrel\n");
}

TEST(SystemLogLine, ErrorsAreToldAsErrors) {
    // Lines containing ERROR, both "ERROR:" and "FILE ERROR", get the error priority <3>; the
    // start line gets the informational <6>. Each line ends with a newline.
    const std::pair<std::string_view, std::string> cases[] = {
        {"Start Vantrel", "<6>Start Vantrel\n"},
        {"ERROR: config.xml (XML Parse)", "<3>ERROR: config.xml (XML Parse)\n"},
        {"FILE ERROR (RPT/D20260101.csv)", "<3>FILE ERROR (RPT/D20260101.csv)\n"},
    };
    for (const auto& [message, line] : cases)
        EXPECT_EQ(SystemLogLine(message), line);
}

}  // namespace
}  // namespace vantrel
