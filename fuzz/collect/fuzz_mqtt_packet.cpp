// Feeds arbitrary bytes from a "broker" to the MQTT packet reader: every packet it splits off
// must lie inside the input, and reading its fields must stay inside the packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "collect/mqtt_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> rest(data, size);
    vantrel::MqttPacket packet;
    size_t used = 0;
    while (vantrel::SplitPacket(rest, packet, used) == vantrel::FrameStatus::Complete) {
        if (used == 0 || used > rest.size()) {
            std::abort();
        }
        vantrel::PublishView publish;
        if (vantrel::ParsePublish(packet, publish) &&
            publish.topic.size() + publish.payload.size() > packet.body.size()) {
            std::abort();
        }
        uint8_t reason = 0;
        uint16_t packetId = 0;
        vantrel::ParseConnack(packet.body, reason);
        vantrel::ParseSuback(packet.body, packetId, reason);
        rest = rest.subspan(used);
    }
    return 0;
}
