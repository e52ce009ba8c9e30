// Lasting COM numbers: first-sight assignment, persistence in the data folder, explicit binding.

#include "io/com_port_assignment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "io/com_port.h"
#include "io/com_port_enumerator.h"
#include "modbus_test_support.h"
#include "storage/whole_file.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A fake /dev and /sys with two USB adapters (one seen through its by-id link) and two built-in
// ports of which only one exists.
class FakeDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path dev = Root() / "dev";
        const fs::path sys = Root() / "sys/class/tty";
        fs::create_directories(dev / "serial/by-id");
        for (const char* name : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1", "tty1"}) {
            std::ofstream(dev / name).put('\n');
            fs::create_directories(sys / name);
        }
        fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_FT232R_A50285BI-if00");
        fs::create_directories(Root() / "sys/devices/usb1/1-1/1-1:1.0");
        std::ofstream(Root() / "sys/devices/usb1/1-1/product") << "FT232R USB UART\n";
        fs::create_directory_symlink(Root() / "sys/devices/usb1/1-1/1-1:1.0",
                                     sys / "ttyUSB0/device");
        std::ofstream(sys / "ttyS0/type") << "4\n";
        std::ofstream(sys / "ttyS1/type") << "0\n";
    }

    fs::path Root() const { return folder_.Path(); }
    std::vector<SerialDevice> Scan() const {
        return ScanSerialDevices((Root() / "dev").string(), (Root() / "sys").string());
    }

    test::ScratchDataFolder folder_;
};

TEST_F(FakeDevices, ScanFindsStablePathsAndProductNames) {
    const std::vector<SerialDevice> devices = Scan();
    ASSERT_EQ(devices.size(), 3u);
    const std::string dev = (Root() / "dev").string();
    EXPECT_EQ(devices[0].path, dev + "/serial/by-id/usb-FTDI_FT232R_A50285BI-if00");
    EXPECT_EQ(devices[0].description, "FT232R USB UART");
    EXPECT_EQ(devices[1].path, dev + "/ttyACM0");
    EXPECT_EQ(devices[2].path, dev + "/ttyS0");  // ttyS1 has no hardware behind it
}

TEST_F(FakeDevices, NumbersSurviveUnplugAndRestart) {
    const std::string dev = (Root() / "dev").string();
    {
        CComPortAssignment first;
        first.Load();
        ASSERT_TRUE(first.Bind(1, "/dev/ttyS4"));  // a number the user fixed earlier
        EXPECT_TRUE(first.AssignNew(Scan()));
        EXPECT_FALSE(first.AssignNew(Scan()));  // nothing new the second time
        ASSERT_TRUE(first.Save());
    }
    // The adapter is unplugged: its number stays reserved and is not handed to a newcomer.
    fs::remove(Root() / "dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00");
    std::ofstream(Root() / "dev/ttyUSB1").put('\n');
    fs::create_directories(Root() / "sys/class/tty/ttyUSB1");
    CComPortAssignment second;
    second.Load();
    EXPECT_TRUE(second.AssignNew(Scan()));
    EXPECT_EQ(second.PathOf(1), "/dev/ttyS4");
    EXPECT_EQ(second.PathOf(2), dev + "/serial/by-id/usb-FTDI_FT232R_A50285BI-if00");
    EXPECT_EQ(second.NumberOf(dev + "/ttyACM0"), 3);
    EXPECT_EQ(second.NumberOf(dev + "/ttyS0"), 4);
    EXPECT_EQ(second.NumberOf(dev + "/ttyUSB0"), 5);  // no by-id link any more: its own node
    EXPECT_EQ(second.NumberOf(dev + "/ttyUSB1"), 6);
}

TEST(ComPortAssignment, DamagedFileLinesArePassedOver) {
    CComPortAssignment assignment;
    assignment.Parse(
        "COM3\t/dev/ttyUSB0\n"
        "COM0\t/dev/ttyS0\n"
        "COM21\t/dev/ttyS1\n"
        "COM4\trelative/path\n"
        "COM3\t/dev/ttyS2\n"
        "COM5\t/dev/ttyUSB0\n"
        "COMx\t/dev/ttyS3\n"
        "garbage\n"
        "COM20\t/dev/pts/4");
    EXPECT_EQ(assignment.Serialize(), "COM3\t/dev/ttyUSB0\nCOM20\t/dev/pts/4\n");
    EXPECT_FALSE(assignment.Bind(0, "/dev/ttyS0"));
    EXPECT_FALSE(assignment.Bind(7, "/dev/tty\nS0"));
    // Binding a path to a new number releases its old number.
    ASSERT_TRUE(assignment.Bind(7, "/dev/ttyUSB0"));
    EXPECT_EQ(assignment.PathOf(3), "");
    EXPECT_EQ(assignment.NumberOf("/dev/ttyUSB0"), 7);
}

TEST(ComPortAssignment, ExplicitBindingIsKeptAndListed) {
    test::ScratchDataFolder folder;
    const std::string tty = folder.Path() + "/pty-link";
    ASSERT_TRUE(BindComPort(12, tty));
    std::string kept(256, '\0');
    kept.resize(static_cast<size_t>(ReadWholeFile(kComPortFileName, kept.data(), 256)));
    EXPECT_EQ(kept, "COM12\t" + tty + "\n");
    EXPECT_EQ(ResolveComPort(12), tty);

    const CCOMPortEnumerator ports;
    ASSERT_EQ(ports.Entries().size(), 20u);
    EXPECT_EQ(ports.Entries().at(11).name, "COM12");
    EXPECT_EQ(ports.Entries().at(11).path, tty);
    EXPECT_EQ(ports.Entries().at(11).description, tty + " (COM12)");

    // A bound path that is not a terminal is refused when opened.
    std::ofstream(tty) << "not a tty";
    CComPort port;
    EXPECT_FALSE(port.OpenPort(12));
    EXPECT_FALSE(port.OpenPort(13));
}

}  // namespace
}  // namespace vantrel
