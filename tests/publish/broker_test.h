#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../storage/storage_fixture.h"
#include "loopback.h"
#include "mqtt_broker.h"

namespace vantrel::test {

// A data folder and a Mosquitto broker on a free loopback port for each test.
class BrokerTest : public StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        brokerFolder_ = MakeTempFolder();
        broker_ = std::make_unique<CMqttBroker>(brokerFolder_, FreeLoopbackPort());
        ASSERT_TRUE(broker_->Start());
    }
    void TearDown() override {
        broker_.reset();
        std::filesystem::remove_all(brokerFolder_);
        StorageTest::TearDown();
    }

    std::string brokerFolder_;
    std::unique_ptr<CMqttBroker> broker_;
};

}  // namespace vantrel::test
