#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Decoding stops after the group that brings the output to this many bytes or more.
inline constexpr size_t kCredentialLimit = 128;

struct Credentials {
    std::string user;
    std::string password;  // empty when the decoded text has no ":"
};

// Decodes the text after "Authorization: Basic ": standard Base64 alphabet, groups of four
// characters; decoding stops at the first character outside the alphabet ("=" included), a
// partial group giving one or two bytes. The result is split at the first ":".
Credentials DecodeBasicCredentials(std::string_view text);

// Compares a supplied text with a secret in time that depends only on the supplied length, so
// neither the secret's length nor its content can be learnt from response times.
bool EqualsInConstantTime(std::string_view supplied, std::string_view secret);

}  // namespace vantrel
