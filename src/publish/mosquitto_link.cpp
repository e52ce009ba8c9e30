/*
 * Publishes over MQTT through libmosquitto. The constructor parses the broker address and sets the
 * client up once, keeping any set-up failure so that every Connect reports it. Connect only starts
 * a connection. Service runs the library loop, in which the connect and publish callbacks run and
 * reach the events object that Service holds only for that call. attempting_ is set by Connect and
 * connected_ by an accepted CONNACK; Lost and Disconnect clear both, and Publish sends only while
 * connected_.
 */
#include "publish/mosquitto_link.h"

#include <mosquitto.h>

#include <mutex>

#include "storage/whole_file.h"

namespace vantrel {
namespace {

// The broker acknowledges each message; PublishCallback passes on its id.
constexpr int kQos = 1;
// Seconds without traffic before the broker and we ping; a silent network is noticed in
// about one and a half of these.
constexpr int kKeepAliveSeconds = 15;
// One mosquitto_loop call handles at most this many packets in each direction.
constexpr int kPacketsPerLoop = 64;
// Trusted for mqtts:// when the settings name no CA file.
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

CMosquittoLink::CMosquittoLink(const PublishSettings& settings) : settings_(settings) {
    InitLibrary();
    ParseBrokerUrl(settings_.url, address_);
    setupFault_ = SetUp();
}

std::string CMosquittoLink::SetUp() {
    const std::string clientId = "vantrel-" + settings_.recorder;
    // This is a clean session, with this link as user data so the static callbacks can find it
    // again.
    client_ = mosquitto_new(clientId.c_str(), true, this);
    if (client_ == nullptr) {
        return "no MQTT client";
    }
    const auto failed = [](std::string_view step, int result) {
        return std::string(step) + ": " + mosquitto_strerror(result);
    };
    int result = mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (result != MOSQ_ERR_SUCCESS) {
        return failed("MQTT protocol version", result);
    }
    mosquitto_connect_callback_set(client_, ConnectCallback);
    mosquitto_publish_callback_set(client_, PublishCallback);
    if (!settings_.user.empty()) {
        // An empty password logs in with the user name only.
        result = mosquitto_username_pw_set(
            client_, settings_.user.c_str(),
            settings_.password.empty() ? nullptr : settings_.password.c_str());
        if (result != MOSQ_ERR_SUCCESS) {
            return failed("broker login", result);
        }
    }
    if (!address_.tls) {
        return {};
    }
    // Without TLS set up the client would connect in clear and send the login over it.
    if (!settings_.caFile.empty()) {
        // The file is checked first so the reason names the file's own problem rather than a
        // library error.
        const FileCheck ca = CheckFile(settings_.caFile, true);
        if (ca.status != FileStatus::Readable) {
            return "TLS CA file " + settings_.caFile + " " +
                   (ca.status == FileStatus::Absent ? std::string("not found") : ca.reason);
        }
    }
    // The client takes either the named CA file or the system folder, never both; no client
    // certificate is given.
    result = mosquitto_tls_set(
        client_, settings_.caFile.empty() ? nullptr : settings_.caFile.c_str(),
        settings_.caFile.empty() ? kSystemCaFolder : nullptr, nullptr, nullptr, nullptr);
    if (result != MOSQ_ERR_SUCCESS) {
        return failed("TLS set-up", result);
    }
    return {};
}

CMosquittoLink::~CMosquittoLink() {
    if (client_ != nullptr) {
        mosquitto_disconnect(client_);
        mosquitto_destroy(client_);
    }
}

bool CMosquittoLink::Connect(std::string& reason) {
    if (!setupFault_.empty()) {
        reason = setupFault_;
        return false;
    }
    connected_ = false;
    // Not blocking in the TCP handshake: a broker that does not answer must not hold the
    // publisher's stop. Service completes the connection.
    const int result =
        mosquitto_connect_async(client_, address_.host.c_str(), address_.port, kKeepAliveSeconds);
    if (result != MOSQ_ERR_SUCCESS) {
        reason = result == MOSQ_ERR_ERRNO ? "connection refused or unreachable"
                                          : mosquitto_strerror(result);
        return false;
    }
    attempting_ = true;
    return true;
}

bool CMosquittoLink::Publish(std::string_view topic, std::string_view payload, int32_t& id) {
    if (!connected_) {
        return false;
    }
    // The library takes a zero-terminated topic. mid is the library's id for the message, the same
    // id OnAcknowledged later reports.
    const std::string topicText(topic);
    int mid = 0;
    const int result =
        mosquitto_publish(client_, &mid, topicText.c_str(), static_cast<int>(payload.size()),
                          payload.data(), kQos, false);
    id = mid;
    return result == MOSQ_ERR_SUCCESS;
}

void CMosquittoLink::Service(int32_t timeoutMs, CPublishLinkEvents& events) {
    // The callbacks fire only inside mosquitto_loop, so events_ is valid for them and null again
    // afterwards.
    events_ = &events;
    if (connected_ || attempting_) {
        const int result = mosquitto_loop(client_, timeoutMs, kPacketsPerLoop);
        if (result != MOSQ_ERR_SUCCESS) {
            Lost(result == MOSQ_ERR_ERRNO ? "connection error" : mosquitto_strerror(result));
        }
    }
    events_ = nullptr;
}

void CMosquittoLink::Disconnect() {
    if (client_ != nullptr && (connected_ || attempting_)) {
        mosquitto_disconnect(client_);
    }
    connected_ = false;
    attempting_ = false;
}

void CMosquittoLink::Lost(std::string_view reason) {
    // Only a link that was up is reported, so a further failure after the first gives no second
    // OnLost.
    const bool wasUp = connected_ || attempting_;
    connected_ = false;
    attempting_ = false;
    if (wasUp && events_ != nullptr) {
        events_->OnLost(reason);
    }
}

void CMosquittoLink::ConnectCallback(mosquitto* /*client*/, void* self, int result) {
    auto* link = static_cast<CMosquittoLink*>(self);
    // A nonzero result means the broker refused the connection; the CONNACK text becomes the
    // reason.
    if (result != 0) {
        link->Lost(mosquitto_connack_string(result));
        return;
    }
    link->attempting_ = false;
    link->connected_ = true;
    if (link->events_ != nullptr) {
        link->events_->OnConnected();
    }
}

void CMosquittoLink::PublishCallback(mosquitto* /*client*/, void* self, int id) {
    auto* link = static_cast<CMosquittoLink*>(self);
    if (link->events_ != nullptr) {
        link->events_->OnAcknowledged(id);
    }
}

}  // namespace vantrel
