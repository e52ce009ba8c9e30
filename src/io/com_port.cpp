#include "io/com_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "io/com_port_assignment.h"
#include "storage/trace.h"

namespace vantrel {

namespace {

bool ConfigureLine(int fd) {
    termios line{};
    if (tcgetattr(fd, &line) != 0) {
        return false;
    }
    // Binary mode: no echo, no line editing, no character translation, no signals.
    cfmakeraw(&line);
    cfsetispeed(&line, B115200);
    cfsetospeed(&line, B115200);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // No time-outs: a read returns what is queued; ReadBytes does the waiting.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

// Moves all length bytes with read or write, retrying after interruptions. False on an error or
// end of data.
template <typename Move>
bool MoveAll(uint8_t* data, size_t length, Move move) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = move(data + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void HoldControlLinesInactive(int fd) {
    // Pseudo terminals have no modem lines; the request then fails harmlessly.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace

CComPort::~CComPort() {
    ClosePort();
}

bool CComPort::OpenPort(int32_t portNumber) {
    const std::string path = ResolveComPort(portNumber);
    if (path.empty()) {
        ClosePort();
        Trace("ERROR_CODE=%d\n", ENOENT);
        return false;
    }
    return OpenPath(path);
}

bool CComPort::OpenPath(const std::string& path) {
    ClosePort();
    // Non-blocking so that the open never waits for a carrier line.
    const int handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0) {
        Trace("ERROR_CODE=%d\n", errno);
        return false;
    }
    struct stat info {};
    if (fstat(handle, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(handle)) {
        Trace("ERROR_CODE=%d\n", ENOTTY);
        close(handle);
        return false;
    }
    // Exclusive use: a second recorder (or a terminal program) must not share the line.
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        Trace("ERROR_CODE=%d\n", errno);
        close(handle);
        return false;
    }
    ioctl(handle, TIOCEXCL);
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    fd_ = handle;
    Purge();
    const bool accepted = ConfigureLine(fd_);
    HoldControlLinesInactive(fd_);
    return accepted;
}

void CComPort::ClosePort() {
    if (fd_ >= 0) {
        ioctl(fd_, TIOCNXCL);
        close(fd_);
        fd_ = -1;
    }
}

bool CComPort::Purge() {
    if (fd_ < 0) {
        return false;
    }
    tcflush(fd_, TCIOFLUSH);
    return true;
}

bool CComPort::WriteBytes(const uint8_t* data, size_t length) {
    if (fd_ < 0) {
        return false;
    }
    const bool written = MoveAll(const_cast<uint8_t*>(data), length,
                                 [this](uint8_t* at, size_t n) { return write(fd_, at, n); });
    if (!written) {
        ClosePort();
        return false;
    }
    tcdrain(fd_);
    return true;
}

bool CComPort::ReadBytes(uint8_t* data, size_t length) {
    if (fd_ < 0) {
        return false;
    }
    // Reads what has arrived and waits on the descriptor for the rest, so that the reply is
    // taken the moment its last byte is in; the line has no time-outs of its own (VMIN and VTIME
    // are 0), so a read never blocks.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kReadPollTries * kReadPollInterval;
    size_t have = 0;
    while (have < length) {
        const ssize_t n = read(fd_, data + have, length - have);
        if (n > 0) {
            have += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            break;
        }
        pollfd watch{fd_, POLLIN, 0};
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(kReadPollInterval, deadline - now));
        const int ready = poll(&watch, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // A hung-up line stays "ready" and reads nothing: wait the step out instead of
            // spinning until the reply limit.
            std::this_thread::sleep_for(wait);
        }
    }
    if (have < length) {
        ClosePort();
        return false;
    }
    return true;
}

}  // namespace vantrel
