#include "web/basic_auth.h"

#include <cstdint>

#include "config/recorder_settings.h"

namespace vantrel {

namespace {

// Every comparison walks at least as many bytes as the longest login or password the settings
// hold, so secrets of different lengths are not told apart by time.
constexpr size_t kCompareFloor = kWebTextLength;

int32_t Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

Credentials DecodeBasicCredentials(std::string_view text) {
    std::string decoded;
    uint32_t group = 0;
    int32_t count = 0;
    for (char c : text) {
        const int32_t value = Base64Value(static_cast<unsigned char>(c));
        if (value < 0)
            break;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count < 4)
            continue;
        decoded.push_back(static_cast<char>(group >> 16));
        decoded.push_back(static_cast<char>(group >> 8));
        decoded.push_back(static_cast<char>(group));
        group = 0;
        count = 0;
        if (decoded.size() >= kCredentialLimit)
            break;
    }
    // A partial group of two or three characters carries one or two whole bytes.
    if (count == 2) {
        decoded.push_back(static_cast<char>(group >> 4));
    } else if (count == 3) {
        decoded.push_back(static_cast<char>(group >> 10));
        decoded.push_back(static_cast<char>(group >> 2));
    }
    const size_t colon = decoded.find(':');
    if (colon == std::string::npos)
        return Credentials{decoded, {}};
    return Credentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

bool EqualsInConstantTime(std::string_view supplied, std::string_view secret) {
    const size_t span = supplied.size() > kCompareFloor ? supplied.size() : kCompareFloor;
    // volatile keeps the compiler from ending the loop at the first difference.
    volatile uint8_t difference = supplied.size() == secret.size() ? 0 : 1;
    for (size_t i = 0; i < span; ++i) {
        const auto a = static_cast<uint8_t>(i < supplied.size() ? supplied[i] : 0);
        const auto b = static_cast<uint8_t>(i < secret.size() ? secret[i] : 0);
        difference = static_cast<uint8_t>(difference | (a ^ b));
    }
    return difference == 0;
}

}  // namespace vantrel
