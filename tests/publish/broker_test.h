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
        brokerFolder = MakeTempFolder();
        broker = std::make_unique<CMqttBroker>(brokerFolder, FreeLoopbackPort());
        ASSERT_TRUE(broker->Start());
    }
    void TearDown() override {
        broker.reset();
        std::filesystem::remove_all(brokerFolder);
        StorageTest::TearDown();
    }

    std::string brokerFolder;
    std::unique_ptr<CMqttBroker> broker;
};

}  // namespace vantrel::test
