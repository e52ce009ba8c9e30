/*
 * Keeps a lasting mapping from COM numbers 1..kComPortCount to serial device paths, stored as one
 * "COM<n>\t<path>" line per bound number. ScanSerialDevices lists serial ttys: first the by-id
 * links, then device nodes not reached through one of them, sorted by path. RefreshComPorts loads
 * the file, gives each unnumbered device the lowest free number and saves only when something was
 * added. ResolveComPort turns a number into a path through a fresh scan each time. Each
 * load-modify-save holds FileLock and needs a data folder; without one nothing is numbered or
 * bound.
 */
#include "io/com_port_assignment.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/thread_annotations.h"
#include "storage/whole_file.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// Largest assignment file read back: 20 lines of a path each.
constexpr int64_t kMaxFileBytes = 64 * 1024;

// Serialises load-modify-save of the kept file between the unit thread and the dialog.
Mutex& FileLock() {
    // The function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe.
    static Mutex lock;
    return lock;
}

// Yields the first line, or an empty string when the file cannot be opened.
std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The path must be absolute, under 4096 characters and free of control characters; this also keeps
// tab, newline and carriage return out of the file's line format.
bool ValidPath(std::string_view path) {
    return !path.empty() && path.size() < 4096 && path.front() == '/' &&
           std::ranges::none_of(path, [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// The product name of a tty's device, from the USB device above its interface when there is one.
std::string ProductName(const fs::path& sysTty) {
    // Resolves the device link to its sysfs directory and looks for a product attribute there and
    // up to two parents above. It stops on a resolution error.
    std::error_code error;
    fs::path node = fs::canonical(sysTty / "device", error);
    for (int level = 0; !error && level < 3 && !node.empty(); ++level) {
        const std::string product = ReadLine(node / "product");
        if (!product.empty()) {
            return product;
        }
        node = node.parent_path();
    }
    return {};
}

// Built-in 8250 ports are listed whether or not the hardware exists; type 0 means it does not.
bool IsRealPort(const fs::path& sysTty) {
    const std::string type = ReadLine(sysTty / "type");
    // A port without a type attribute counts as real.
    return type.empty() || type != "0";
}

bool IsSerialName(std::string_view name) {
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM") || name.starts_with("ttyS");
}

}  // namespace

// The device nodes reached through a by-id link are kept in covered, so the second pass does not
// list the same port again under its kernel name. Sorting by path fixes the order in which
// AssignNew hands out numbers: "/dev/serial/by-id/..." sorts before "/dev/ttyS0".
std::vector<SerialDevice> ScanSerialDevices(std::string_view devRoot, std::string_view sysRoot) {
    std::vector<SerialDevice> devices;
    std::vector<fs::path> covered;  // device nodes already reached through a by-id link
    std::error_code error;
    const fs::path byId = fs::path(devRoot) / "serial" / "by-id";
    for (const auto& entry : fs::directory_iterator(byId, error)) {
        const fs::path target = fs::canonical(entry.path(), error);
        if (error) {
            continue;
        }
        covered.push_back(target);
        std::string description = ProductName(fs::path(sysRoot) / "class/tty" / target.filename());
        devices.push_back({entry.path().string(),
                           description.empty() ? entry.path().filename().string() : description});
    }
    // The error set by a failed canonical in the first pass must not carry into the second pass.
    error.clear();
    for (const auto& entry : fs::directory_iterator(fs::path(sysRoot) / "class/tty", error)) {
        const std::string name = entry.path().filename().string();
        const fs::path node = fs::path(devRoot) / name;
        if (!IsSerialName(name) || !IsRealPort(entry.path()) ||
            std::ranges::find(covered, node) != covered.end() || !fs::exists(node, error)) {
            continue;
        }
        std::string description = ProductName(entry.path());
        devices.push_back({node.string(), description.empty() ? name : description});
    }
    std::ranges::sort(devices, {}, &SerialDevice::path);
    return devices;
}

void CComPortAssignment::Load() {
    std::string text;
    const FileCheck file = ReadFileText(kComPortFileName, kMaxFileBytes, text);
    // The assignment starts empty either way; a file that is there says why it was not used.
    if (file.status == FileStatus::Unreadable)
        Log("ERROR: " + std::string(kComPortFileName) + " (" + file.reason + ")");
    // Statuses other than Unreadable are not logged.
    Parse(text);
}

bool CComPortAssignment::Save() const {
    const std::string text = Serialize();
    return WriteWholeFile(kComPortFileName, text.data(), static_cast<int64_t>(text.size())) >= 0;
}

// Only bound numbers are written, 1-based: paths_[0] = "/dev/ttyS0" gives "COM1\t/dev/ttyS0\n".
std::string CComPortAssignment::Serialize() const {
    std::string text;
    for (int32_t i = 0; i < kComPortCount; ++i) {
        if (!paths_[i].empty()) {
            text += "COM" + std::to_string(i + 1) + "\t" + paths_[i] + "\n";
        }
    }
    return text;
}

// A line is accepted only when the digits run exactly from "COM" to the tab and the number is in
// range. The number must still be free, and the path must be valid and not yet bound; other lines
// are skipped. The first line wins for both its number and its path, so the result never binds one
// path twice. "COM03" reads as 3; "COM3x" and a path ending in a carriage return are rejected.
void CComPortAssignment::Parse(std::string_view text) {
    paths_ = {};
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // A last line without a newline runs to the end of the text, and the prefix removal never
        // passes the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t tab = line.find('\t');
        if (!line.starts_with("COM") || tab == std::string_view::npos) {
            continue;
        }
        int32_t number = 0;
        const auto [last, fault] = std::from_chars(line.data() + 3, line.data() + tab, number);
        const std::string_view path = line.substr(tab + 1);
        if (fault == std::errc() && last == line.data() + tab && number >= 1 &&
            number <= kComPortCount && paths_[number - 1].empty() && NumberOf(path) == 0 &&
            ValidPath(path)) {
            paths_[number - 1] = std::string(path);
        }
    }
}

// Devices are taken in the given order; those already numbered or with invalid paths are skipped,
// which also skips a path repeated in the list. Each new path gets the lowest free number. It
// stops once all numbers are taken, and its result decides whether RefreshComPorts saves.
bool CComPortAssignment::AssignNew(const std::vector<SerialDevice>& devices) {
    bool changed = false;
    for (const SerialDevice& device : devices) {
        if (NumberOf(device.path) != 0 || !ValidPath(device.path)) {
            continue;
        }
        const auto free = std::ranges::find_if(paths_, &std::string::empty);
        if (free == paths_.end()) {
            break;
        }
        *free = device.path;
        changed = true;
    }
    return changed;
}

// The path is moved rather than copied: any other number holding it is cleared first. With COM2 =
// "/dev/a", Bind(1, "/dev/a") leaves COM1 = "/dev/a" and COM2 empty, and whatever COM1 held is
// unbound.
bool CComPortAssignment::Bind(int32_t number, std::string_view path) {
    if (number < 1 || number > kComPortCount || !ValidPath(path)) {
        return false;
    }
    for (std::string& bound : paths_) {
        if (bound == path) {
            bound.clear();
        }
    }
    paths_[number - 1] = std::string(path);
    return true;
}

std::string CComPortAssignment::PathOf(int32_t number) const {
    return number >= 1 && number <= kComPortCount ? paths_[number - 1] : std::string();
}

// Zero means unbound, as numbers start at 1.
int32_t CComPortAssignment::NumberOf(std::string_view path) const {
    const auto found = std::ranges::find(paths_, path);
    return found == paths_.end() ? 0 : static_cast<int32_t>(found - paths_.begin()) + 1;
}

CComPortAssignment RefreshComPorts(const std::vector<SerialDevice>& devices) {
    MutexLock hold(FileLock());
    CComPortAssignment assignment;
    // Without a data folder there is nowhere to keep numbers: none are handed out.
    if (DataFolder().empty()) {
        return assignment;
    }
    assignment.Load();
    if (assignment.AssignNew(devices)) {
        assignment.Save();
    }
    return assignment;
}

// The result is empty when the number is unbound or no data folder exists.
std::string ResolveComPort(int32_t number) {
    return RefreshComPorts(ScanSerialDevices()).PathOf(number);
}

// The file is changed only when Bind accepts; the result is false without a data folder, for an
// out-of-range number or invalid path, and when saving fails. No scan is made here.
bool BindComPort(int32_t number, std::string_view path) {
    MutexLock hold(FileLock());
    if (DataFolder().empty()) {
        return false;
    }
    CComPortAssignment assignment;
    assignment.Load();
    return assignment.Bind(number, path) && assignment.Save();
}

}  // namespace vantrel
