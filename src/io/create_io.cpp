#include "io/create_io.h"

#include "io/io_demo.h"

namespace vantrel {

std::shared_ptr<CIo> CreateIo(const RecorderSettings& settings) {
    switch (settings.CFG_TYPE.COMM) {
        // The USB and LAN groups are not built yet; both run on the demo unit meanwhile.
        case CommType::Usb:
        case CommType::Lan:
        case CommType::Demo:
        default:
            return std::make_shared<CIoDEMO>(settings);
    }
}

}  // namespace vantrel
