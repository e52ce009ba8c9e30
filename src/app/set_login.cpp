#include "app/set_login.h"

#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/create_data_folder.h"
#include "app/daemon_options.h"
#include "config/config_base.h"
#include "config/config_check.h"
#include "config/config_file.h"
#include "config/settings_text.h"
#include "settings_rules/settings_checks.h"
#include "storage/data_folder.h"
#include "storage/instance_lock.h"
#include "storage/log.h"
#include "storage/user_profile.h"

namespace vantrel {

namespace {

constexpr int kExitRefused = 1;
// Far beyond any password the rules accept; a longer line is refused by them all the same.
constexpr size_t kLineLimit = 1024;

// Turns off the echo of a terminal for as long as it lives; nothing for other input.
class CEchoOff {
  public:
    explicit CEchoOff(int fd) : fd_(fd) {
        if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~CEchoOff() {
        if (active_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// One line of input without its line end; false when the input ends before anything came.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t count = read(fd, &c, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || c == '\n')
            break;
        any = true;
        if (line.size() < kLineLimit)
            line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any || c == '\n';
}

bool ReadPassword(int input, const std::string& user, std::string& password) {
    if (isatty(input) == 0) {
        if (ReadLine(input, password))
            return true;
        std::fputs("No password on standard input.\n", stderr);
        return false;
    }
    std::string again;
    {
        const CEchoOff quiet(input);
        std::fprintf(stderr, "Password for %s: ", user.c_str());
        const bool first = ReadLine(input, password);
        std::fputs("\nRepeat the password: ", stderr);
        const bool second = first && ReadLine(input, again);
        std::fputs("\n", stderr);
        if (!second) {
            std::fputs("No password given.\n", stderr);
            return false;
        }
    }
    if (password != again) {
        std::fputs("The two passwords differ; nothing changed.\n", stderr);
        return false;
    }
    return true;
}

// Root setting the login of a recorder that runs as another user (the packaged service) acts
// as that user, so the config.xml it writes is the recorder's own, readable by it.
bool ActAsFolderOwner() {
    struct stat folder {};
    if (geteuid() != 0 || stat(DataFolder().c_str(), &folder) != 0 || folder.st_uid == 0)
        return true;
    if (setgroups(0, nullptr) != 0 || setgid(folder.st_gid) != 0 || setuid(folder.st_uid) != 0) {
        std::fprintf(stderr, "Cannot act as the owner of %s: %s\n", DataFolder().c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int SetLogin(const DaemonOptions& options, int input) {
    if (!SetUpDataFolder(options.dataFolder) || !ActAsFolderOwner())
        return kExitRefused;
    SetUserLanguage(LanguageFromCode(options.language.empty() ? ReadProfileLanguage(ProfilePath())
                                                              : options.language));
    std::string password;
    if (!ReadPassword(input, options.loginUser, password))
        return kExitRefused;
    if (const FaultResult fault = HttpLoginFault(options.loginUser, password, UserLanguage())) {
        std::fprintf(stderr, "%s\n", fault->message.c_str());
        return kExitRefused;
    }

    // A recorder holding the folder is fine: it takes the saved file in by itself.
    CInstanceLock instance;
    const bool recorderRuns =
        !instance.TryAcquire() && instance.Failure() == InstanceLockFailure::HeldElsewhere;
    if (!instance.Held() && !recorderRuns) {
        std::fprintf(stderr, "Vantrel cannot use its data folder %s: %s\n", DataFolder().c_str(),
                     to_string(instance.Failure()));
        return kExitRefused;
    }
    // A config.xml the recorder refuses is left for its owner to mend: saving over it would
    // put the defaults in place of every other setting.
    std::vector<char> text;
    const bool present = ReadConfigFile(kConfigFileName, false, text) != ConfigFileStatus::Absent;
    const ConfigCheckResult check = present ? CheckConfigFile({}) : ConfigCheckResult{};
    if (present && !check.valid) {
        std::fprintf(stderr, "%sconfig.xml is refused; mend it first:\n%s\n", DataFolder().c_str(),
                     check.detail.Lines().c_str());
        return kExitRefused;
    }
    CConfigBase config;
    config.Load();
    auto edited = std::make_unique<RecorderSettings>(*config.Current());
    SetText(edited->CFG_WEB.LOGIN, options.loginUser);
    SetText(edited->CFG_WEB.PASSWORD, password);
    const ConfigSaveResult saved = config.Save(*edited);
    if (!saved) {
        std::fprintf(stderr, "The login was not saved: %s\n", saved.reason.c_str());
        return kExitRefused;
    }
    Log("Web login set to " + options.loginUser + " from the command line");
    std::printf("Login set for %s.%s\n", options.loginUser.c_str(),
                recorderRuns ? " The running recorder takes it at once." : "");
    return 0;
}

}  // namespace vantrel
