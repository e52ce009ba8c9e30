#include "collect/collector.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "collect/payload.h"

namespace vantrel {
namespace {

constexpr std::chrono::milliseconds kPollStep{100};
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};
// The broker keeps the session, and the messages queued for it, this long after the collector
// goes away: long enough for a weekend's outage of the collector host.
constexpr int kSessionExpirySeconds = 7 * 24 * 3600;
constexpr int kKeepAliveSeconds = 30;
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kDisconnectTimeoutMs = 2000;
constexpr int kQos = 1;
constexpr int kGrantedQos1 = 1;

std::chrono::milliseconds NextRetry(std::chrono::milliseconds retry) {
    return std::min(retry * 2, kLongestRetry);
}

std::string ReasonText(int code) {
    const char* text = code < 0 ? MQTTClient_strerror(code)
                                : MQTTReasonCode_toString(static_cast<MQTTReasonCodes>(code));
    return text != nullptr ? text : "code " + std::to_string(code);
}

}  // namespace

std::string ClientBrokerUrl(std::string_view url) {
    constexpr std::string_view kMqttScheme = "mqtt://";
    if (url.starts_with(kMqttScheme)) {
        return "tcp://" + std::string(url.substr(kMqttScheme.size()));
    }
    return std::string(url);
}

CCollector::CCollector(CollectorSettings settings, LogWriter log)
    : settings_(std::move(settings)),
      log_(std::move(log)),
      writer_(settings_.conninfo),
      broker_("Broker " + settings_.brokerUrl, log_),
      database_("Database", log_) {}

bool CCollector::Pause(std::chrono::milliseconds duration) const {
    for (auto waited = std::chrono::milliseconds::zero(); waited < duration; waited += kPollStep) {
        if (!keepRunning_->load()) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return keepRunning_->load();
}

int CCollector::OnMessage(void* context, char* topic, int topicLength,
                          MQTTClient_message* message) {
    auto* self = static_cast<CCollector*>(context);
    const std::string_view topicText(topic, topicLength > 0 ? topicLength : std::strlen(topic));
    const std::string_view text(static_cast<const char*>(message->payload),
                                static_cast<size_t>(message->payloadlen));
    if (!self->Store(topicText, text)) {
        return 0;  // not acknowledged: the session gets it again after the restart
    }
    MQTTClient_freeMessage(&message);
    MQTTClient_free(topic);
    return 1;
}

bool CCollector::Store(std::string_view topic, std::string_view text) {
    if (!keepRunning_->load()) {
        return false;
    }
    Payload payload;
    PayloadError error = ParsePayload(text, payload);
    if (error == PayloadError::None) {
        error = CheckTopic(topic, settings_.prefix, payload);
    }
    if (error != PayloadError::None) {
        log_("Message on " + std::string(topic) + " refused: " + std::string(to_string(error)));
        return true;
    }
    for (auto retry = kFirstRetry;; retry = NextRetry(retry)) {
        const WriteResult result = writer_.Write(payload);
        if (result != WriteResult::Unavailable) {
            database_.Up();
            if (result == WriteResult::Rejected) {
                log_("Message on " + std::string(topic) +
                     " refused by the database: " + writer_.LastError());
            }
            return true;
        }
        database_.Down(writer_.LastError());
        if (!Pause(retry)) {
            return false;
        }
    }
}

bool CCollector::ConnectBroker(MQTTClient client, std::string& error) {
    MQTTClient_connectOptions options = MQTTClient_connectOptions_initializer5;
    options.cleanstart = 0;
    options.keepAliveInterval = kKeepAliveSeconds;
    options.connectTimeout = kConnectTimeoutSeconds;
    MQTTProperties properties = MQTTProperties_initializer;
    MQTTProperty expiry{};
    expiry.identifier = MQTTPROPERTY_CODE_SESSION_EXPIRY_INTERVAL;
    expiry.value.integer4 = kSessionExpirySeconds;
    MQTTProperties_add(&properties, &expiry);
    MQTTResponse response = MQTTClient_connect5(client, &options, &properties, nullptr);
    MQTTProperties_free(&properties);
    int code = response.reasonCode;
    MQTTResponse_free(response);
    if (code != MQTTCLIENT_SUCCESS) {
        error = ReasonText(code);
        return false;
    }
    // The session may hold the subscription already; subscribing again changes nothing.
    const std::string filter = "$share/" + settings_.group + "/" + settings_.prefix + "/+/+";
    MQTTSubscribe_options subscribeOptions = MQTTSubscribe_options_initializer;
    response = MQTTClient_subscribe5(client, filter.c_str(), kQos, &subscribeOptions, nullptr);
    code = response.reasonCode;
    MQTTResponse_free(response);
    if (code != kGrantedQos1) {
        error = "subscription to " + filter + " refused: " + ReasonText(code);
        MQTTClient_disconnect(client, kDisconnectTimeoutMs);
        return false;
    }
    return true;
}

bool CCollector::Run(const std::atomic<bool>& keepRunning) {
    keepRunning_ = &keepRunning;
    if (writer_.Connect()) {
        database_.Up();
    } else {
        database_.Down(writer_.LastError());
    }

    MQTTClient client = nullptr;
    MQTTClient_createOptions createOptions = MQTTClient_createOptions_initializer;
    createOptions.MQTTVersion = MQTTVERSION_5;
    // No local persistence: this client only receives, and the broker's session keeps what
    // was not acknowledged.
    const std::string url = ClientBrokerUrl(settings_.brokerUrl);
    int code = MQTTClient_createWithOptions(&client, url.c_str(), settings_.clientId.c_str(),
                                            MQTTCLIENT_PERSISTENCE_NONE, nullptr, &createOptions);
    if (code == MQTTCLIENT_SUCCESS) {
        code = MQTTClient_setCallbacks(client, this, nullptr, &CCollector::OnMessage, nullptr);
    }
    if (code != MQTTCLIENT_SUCCESS) {
        log_("Cannot use broker URL " + settings_.brokerUrl + ": " + ReasonText(code));
        MQTTClient_destroy(&client);
        return false;
    }

    bool connected = false;
    auto retry = kFirstRetry;
    while (keepRunning.load()) {
        if (MQTTClient_isConnected(client)) {
            Pause(kPollStep);
            continue;
        }
        if (connected) {
            broker_.Down("connection lost");
            connected = false;
        }
        std::string error;
        if (ConnectBroker(client, error)) {
            broker_.Up();
            connected = true;
            retry = kFirstRetry;
        } else {
            broker_.Down(error);
            Pause(retry);
            retry = NextRetry(retry);
        }
    }
    if (MQTTClient_isConnected(client)) {
        MQTTClient_disconnect(client, kDisconnectTimeoutMs);
    }
    MQTTClient_destroy(&client);
    return true;
}

}  // namespace vantrel
