#pragma once

// Lasting COM port numbers. Settings name a serial port by number (COM1..COM20); a number must
// keep meaning the same device across unplugging and restarts. Each serial device is known by a
// stable path (its /dev/serial/by-id link where udev provides one, otherwise its device node);
// the first time a device is seen it gets the lowest free number, and the assignment is kept in
// the data folder. A number can also be bound explicitly to any tty path (a built-in port, a
// pseudo terminal of a unit emulator).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr int32_t kComPortCount = 20;
inline constexpr std::string_view kComPortFileName = "ComPorts.txt";

struct SerialDevice {
    std::string path;         // stable path, the device's identity
    std::string description;  // product name as the system reports it
};

// Serial devices present now. devRoot and sysRoot are "/dev" and "/sys" outside tests.
std::vector<SerialDevice> ScanSerialDevices(std::string_view devRoot = "/dev",
                                            std::string_view sysRoot = "/sys");

class CComPortAssignment {
  public:
    // Reads the kept assignment from the data folder; a missing or damaged file gives an empty
    // assignment (damaged lines are passed over).
    void Load();
    // Replaces the file atomically. False when it cannot be written.
    bool Save() const;

    // Gives each device without a number the lowest free number; true when anything changed.
    // Devices beyond the 20 numbers stay without one.
    bool AssignNew(const std::vector<SerialDevice>& devices);
    // Binds number to an absolute path, dropping any other number bound to the same path.
    bool Bind(int32_t number, std::string_view path);

    // "" when the number is unbound or out of range.
    std::string PathOf(int32_t number) const;
    // 0 when the path has no number.
    int32_t NumberOf(std::string_view path) const;

    std::string Serialize() const;
    void Parse(std::string_view text);

  private:
    std::array<std::string, kComPortCount> paths_;  // index: number - 1
};

// Loads the kept assignment, gives devices without a number theirs and keeps the result.
CComPortAssignment RefreshComPorts(const std::vector<SerialDevice>& devices);

// The device path of a port number, after giving newly attached devices their numbers (and
// keeping the result). "" when nothing is bound to the number.
std::string ResolveComPort(int32_t number);

// Binds and keeps an explicit assignment; false for a bad number or path or a failed write.
bool BindComPort(int32_t number, std::string_view path);

}  // namespace vantrel
