#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

#include "../storage/storage_fixture.h"
#include "storage/log.h"
#include "storage/user_profile.h"

namespace vantrel::test {

// The settings and device routes' tests: each gets its own data folder and user profile, and the
// recorder's language, which a test may switch, is Japanese again afterwards.
class ApiTest : public StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        profile_.emplace("XDG_CONFIG_HOME", folder_ + "profile");
    }
    void TearDown() override {
        SetUserLanguage(UiLanguage::Japanese);
        profile_.reset();
        StorageTest::TearDown();
    }

    std::string LogText() const { return ReadText(folder_ + std::string(kLogFileName)); }

    // A JSON answer's object.
    static rapidjson::Document Parse(std::string_view text) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        EXPECT_TRUE(document.IsObject()) << text.substr(0, 200);
        return document;
    }

    std::optional<EnvOverride> profile_;
};

}  // namespace vantrel::test
