#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "settings_rules/settings_fault.h"
#include "storage/user_profile.h"

namespace vantrel::test {

// The check refuses `field` with the message `ja` or `en` by language; an empty field: accepts.
inline void ExpectFault(const std::function<FaultResult(UiLanguage)>& check, const char* field,
                        const char* ja, const char* en) {
    for (const auto& [language, message] :
         {std::pair{UiLanguage::Japanese, ja}, std::pair{UiLanguage::English, en}}) {
        const FaultResult fault = check(language);
        if (*field == '\0') {
            EXPECT_FALSE(fault) << fault->field << ": " << fault->message;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->field, field);
        EXPECT_EQ(fault->message, message);
    }
}

}  // namespace vantrel::test
