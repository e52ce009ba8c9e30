/*
 * Lists every port number 1..20 at construction: scans the attached serial devices, refreshes and
 * keeps the number assignment, and gives each bound number its path and a description.
 */
#include "io/com_port_enumerator.h"

#include <vector>

#include "io/com_port_assignment.h"

namespace vantrel {

CCOMPortEnumerator::CCOMPortEnumerator() {
    const std::vector<SerialDevice> devices = ScanSerialDevices();
    const CComPortAssignment assignment = RefreshComPorts(devices);
    for (int32_t number = 1; number <= kComPortCount; ++number) {
        const std::string name = "COM" + std::to_string(number);
        Entry entry{name, assignment.PathOf(number), {}};
        if (!entry.path.empty()) {
            // A bound device that is not attached now keeps its path as the label, since no
            // scanned description matches it.
            std::string label = entry.path;
            for (const SerialDevice& device : devices) {
                if (device.path == entry.path) {
                    label = device.description;
                }
            }
            entry.description = label + " (" + name + ")";
        }
        entries_[number - 1] = entry;
    }
}

}  // namespace vantrel
