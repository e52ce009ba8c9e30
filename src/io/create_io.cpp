/*
 * Picks the I/O class from CFG_TYPE COMM and gives LAN units their TIMEOUT source: either a frozen
 * copy of the settings' timeouts or a lookup into the published record at each wait.
 */
#include "io/create_io.h"

#include "io/io_demo.h"
#include "io/io_tcp.h"
#include "io/io_usb.h"

namespace vantrel {

namespace {

std::shared_ptr<CIo> MakeIo(const RecorderSettings& settings,
                            const CModbusTCPClient::TimeoutSource& timeout) {
    switch (settings.CFG_TYPE.COMM) {
        case CommType::Usb:
            return std::make_shared<CIoUSB>(settings);
        case CommType::Lan:
            return std::make_shared<CIoTCP>(settings, timeout);
        case CommType::Demo:
        // Any COMM value other than Usb or Lan falls back to the demo unit.
        default:
            return std::make_shared<CIoDEMO>(settings);
    }
}

}  // namespace

std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings) {
    return MakeIo(settings, CopiedTimeout(settings));
}

std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings, const CConfigBase& published) {
    return MakeIo(settings, PublishedTimeout(published));
}

}  // namespace vantrel
