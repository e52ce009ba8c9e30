#pragma once

#include <string_view>

#include "storage/user_profile.h"

namespace vantrel {

// One user-visible text in both languages.
struct Text {
    const char* ja;
    const char* en;
};

// The text in `language`.
constexpr std::string_view InLanguage(const Text& text, UiLanguage language) {
    return language == UiLanguage::English ? text.en : text.ja;
}

}  // namespace vantrel
