// The adjustment and wireless LAN dialogs driven as a user would, on a running engine whose unit
// is the unit emulator: on the LAN (127.0.0.1) or on a socat pseudo-terminal pair (USB).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_base.h"
#include "config/settings_text.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "io/com_port_assignment.h"
#include "io/lan_config.h"
#include "io/unit_information.h"
#include "io/unit_models.h"
#include "loopback.h"
#include "loopback_engine.h"
#include "modbus_test_support.h"
#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/select_controls.h"
#include "shell/dialogs/dlg_adjustment.h"
#include "shell/dialogs/dlg_wireless_lan.h"
#include "shell/tray/vantrel_tray_wnd.h"
#include "shell_test_support.h"
#include "unit_emulator.h"

namespace vantrel {
namespace {

using emulator::CUnitEmulator;
using emulator::Fault;
using test::PromptRecorder;
using test::TypeText;

// COM number bound to the recorder's end of the pty pair.
constexpr int32_t kComPort = 13;
// Registers of the wireless LAN block's texts.
constexpr int32_t kSsidRegister = 2015;
constexpr int32_t kSsidRegisters = 16;
constexpr int32_t kKeyRegister = 2031;
constexpr int32_t kKeyRegisters = 32;

// Runs `action` once on the first modal dialog shown while the driver exists; the action must
// close the dialog. Unlike a free-running timer it never reaches a dialog of a later test.
class ModalDriver {
  public:
    explicit ModalDriver(std::function<void(QDialog*)> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal == nullptr)
                return;
            timer_.stop();
            ran_ = true;
            action_(modal);
            // A dialog that refused to close would hang the test in its event loop.
            if (modal->isVisible()) {
                ADD_FAILURE() << "dialog left open";
                modal->reject();
            }
        });
        timer_.start(10);
    }
    bool Ran() const { return ran_; }

  private:
    std::function<void(QDialog*)> action_;
    QTimer timer_;
    bool ran_ = false;
};

// The dialog of the expected class, or null after closing a dialog of another one.
template <typename Dialog>
Dialog* Expect(QDialog* modal) {
    auto* dialog = dynamic_cast<Dialog*>(modal);
    if (dialog == nullptr) {
        ADD_FAILURE() << "unexpected dialog " << modal->windowTitle().toStdString();
        modal->reject();
    }
    return dialog;
}

// Replaces a field's text by typing, as a user selecting it all and typing over it would.
void TypeOver(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->del();
    TypeText(field, text);
}

// Text field bytes of the wireless LAN block as the unit holds them (first character of each
// pair in the low byte).
std::string BlockBytes(CUnitEmulator& unit, int32_t first, int32_t registers) {
    std::string bytes;
    for (int32_t reg = first; reg < first + registers; ++reg) {
        const uint16_t value = unit.Register(reg);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

void PutBlockBytes(CUnitEmulator& unit, int32_t first, int32_t registers, std::string bytes) {
    bytes.resize(2 * static_cast<size_t>(registers), '\0');
    for (int32_t i = 0; i < registers; ++i) {
        const auto low = static_cast<uint8_t>(bytes[2 * i]);
        const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
        unit.SetRegister(first + i, static_cast<uint16_t>(high << 8 | low));
    }
}

std::string Padded(std::string_view text, size_t size) {
    std::string bytes(text);
    bytes.resize(size, '\0');
    return bytes;
}

uint16_t Raw(int16_t value) {
    return static_cast<uint16_t>(value);
}

// A running tray window whose engine reads the settings given to Start; English texts.
class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { SetLanguage(QStringLiteral("en")); }
    void TearDown() override {
        window_.reset();
        SetLanguage(QStringLiteral("ja"));
    }

    static RecorderSettings Defaults() {
        RecorderSettings settings;
        SetDefaults(settings);
        settings.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        return settings;
    }

    // A LAN connection of `count` units, none of them configured yet.
    static RecorderSettings LanDefaults(uint16_t count) {
        RecorderSettings settings = Defaults();
        settings.CFG_TYPE.COMM = CommType::Lan;
        settings.CFG_LAN.COUNT = count;
        return settings;
    }

    void Start(RecorderSettings& settings) {
        ASSERT_TRUE(config_.Save(settings));
        TrayOptions options;
        options.makeEngine = test::LoopbackEngine(config_, clock_);
        window_ = std::make_unique<CVantrelTrayWnd>(config_, std::move(options));
        ASSERT_NE(window_->Engine(), nullptr);
    }

    // Waits until the unit at a position of the unit table has been connected and checked and
    // the engine's I/O object counts it as present, which it does only after the table entry.
    bool WaitForUnit(int32_t index, int32_t model) {
        return test::WaitFor([&] {
            return UnitTableEntry(index).modelCode == model && AdjustmentAvailable(&Engine());
        });
    }

    // Enabling of the two device entries of the tray menu.
    std::pair<bool, bool> DeviceEntries() const {
        const auto menu = window_->BuildMenu();
        return {FindCommand(*menu, kCmdAdjustment)->isEnabled(),
                FindCommand(*menu, kCmdWirelessLan)->isEnabled()};
    }

    CSampling& Engine() { return *window_->Engine(); }

    CConfigBase config_;
    CPosixClock clock_;
    std::unique_ptr<CVantrelTrayWnd> window_;
};

RecorderSettings& AddLanUnit(RecorderSettings& settings, int32_t target, uint16_t port,
                             uint16_t machine) {
    TargetSettings& unit = settings.CFG_LAN.TARGET[target];
    SetText(unit.IPADR, "127.0.0.1");
    unit.PORT = port;
    unit.MACHINE = machine;
    return settings;
}

// One SELDEN N16 on the LAN serving all sixteen AI channels.
class LanAdjustment : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(unit_.StartTcp(0));
        RecorderSettings settings = LanDefaults(1);
        Start(AddLanUnit(settings, 0, unit_.Port(), 1));
        ASSERT_TRUE(WaitForUnit(0, kModelSeldenN16));
    }

    CUnitEmulator unit_{kModelSeldenN16, kSeldenN16WriteEnable};
};

TEST_F(LanAdjustment, OpeningAndChoosingAChannelReadTheUnitAndUpdateWritesIt) {
    // Offered for a real unit; a LAN unit takes no wireless LAN configuration.
    EXPECT_EQ(DeviceEntries(), std::make_pair(true, false));
    unit_.SetRegister(1004, Raw(-12));
    unit_.SetRegister(1005, 10034);
    unit_.SetRegister(1024, 7);
    unit_.SetRegister(1025, 9500);

    PromptRecorder prompts;
    std::vector<std::pair<QString, QString>> shown;
    ModalDriver driver([&](QDialog* modal) {
        auto* dialog = Expect<CDlgAdjustment>(modal);
        if (dialog == nullptr)
            return;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Adjustment"));
        EXPECT_EQ(window_->OpenDialog(), dialog);  // a tray click brings it to the front
        EXPECT_EQ(dialog->ChannelList()->count(), kAiCount);
        EXPECT_EQ(dialog->ChannelList()->currentText(), QStringLiteral("AI1"));
        shown.emplace_back(dialog->Offset()->text(), dialog->Gain()->text());
        dialog->ChannelList()->setCurrentIndex(2);
        shown.emplace_back(dialog->Offset()->text(), dialog->Gain()->text());
        TypeOver(dialog->Offset(), QStringLiteral("-500"));
        TypeOver(dialog->Gain(), QStringLiteral("500"));
        dialog->UpdateButton()->click();
        dialog->reject();
    });
    window_->OnCommand(kCmdAdjustment);
    ASSERT_TRUE(driver.Ran());

    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("-12"), QStringLiteral("34")},
        {QStringLiteral("7"), QStringLiteral("-500")}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(unit_.Register(1024), Raw(-500));
    EXPECT_EQ(unit_.Register(1025), 10500);
    EXPECT_EQ(unit_.Register(1004), Raw(-12));  // AI1 untouched
    EXPECT_EQ(unit_.Register(1005), 10034);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(LanAdjustment, ValuesOutsideTheRangeAreRefusedWithTheFieldsMessage) {
    struct Case {
        QString offset;
        QString gain;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("501"), QStringLiteral("0"), QStringLiteral("Offset")},
        {QStringLiteral("0"), QStringLiteral("-501"), QStringLiteral("Gain")},
        {QString(), QStringLiteral("0"), QStringLiteral("Offset")},
        {QStringLiteral("0"), QStringLiteral("-"), QStringLiteral("Gain")},
    };
    CDlgAdjustment dialog(Engine(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + c.offset.toStdString() + " " +
                     c.gain.toStdString());
        PromptRecorder prompts;
        TypeOver(dialog.Offset(), c.offset);
        TypeOver(dialog.Gain(), c.gain);
        EXPECT_FALSE(dialog.Update());
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Error);
        EXPECT_EQ(prompts.Last(), c.message);
        EXPECT_EQ(unit_.Register(1004), 0);
        EXPECT_EQ(unit_.Register(1005), 10000);
    }
}

TEST_F(LanAdjustment, AFailingUnitShowsErrorAndLeavesNothingToWrite) {
    PromptRecorder prompts;
    unit_.SetFault({Fault::Exception, -1, 1004});
    CDlgAdjustment dialog(Engine(), nullptr);
    unit_.ClearFault();
    EXPECT_EQ(prompts.Last(), QStringLiteral("ERROR"));
    // Empty fields: "Update" cannot write values that were never read from this channel.
    EXPECT_TRUE(dialog.Offset()->text().isEmpty());
    EXPECT_TRUE(dialog.Gain()->text().isEmpty());
    EXPECT_FALSE(dialog.Update());
    EXPECT_EQ(prompts.Last(), QStringLiteral("Offset"));

    // Choosing the channel again reads it once the unit answers.
    dialog.ChannelList()->setCurrentIndex(1);
    dialog.ChannelList()->setCurrentIndex(0);
    EXPECT_EQ(dialog.Offset()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Gain()->text(), QStringLiteral("0"));

    // A write the unit refuses.
    prompts.boxes.clear();
    TypeOver(dialog.Offset(), QStringLiteral("3"));
    unit_.SetFault({Fault::Exception, -1, 1004});
    EXPECT_FALSE(dialog.Update());
    unit_.ClearFault();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.Last(), QStringLiteral("ERROR"));
    EXPECT_EQ(unit_.Register(1004), 0);

    // A unit that is gone.
    unit_.Stop();
    dialog.ChannelList()->setCurrentIndex(5);
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.Last(), QStringLiteral("ERROR"));
    EXPECT_TRUE(dialog.Offset()->text().isEmpty());
}

// Four LAN units of four AI channels each, only the third of them configured: a SELDEN N4.
TEST_F(DeviceTest, AdjustmentAddressesTheUnitServingTheChannel) {
    CUnitEmulator unit{kModelSeldenN4, kSeldenN4WriteEnable};
    ASSERT_TRUE(unit.StartTcp(0));
    RecorderSettings settings = LanDefaults(4);
    Start(AddLanUnit(settings, 2, unit.Port(), 2));
    ASSERT_TRUE(WaitForUnit(2, kModelSeldenN4));
    EXPECT_TRUE(DeviceEntries().first);
    unit.SetRegister(1014, Raw(-250));
    unit.SetRegister(1015, 10123);

    PromptRecorder prompts;
    CDlgAdjustment dialog(Engine(), nullptr);
    // AI1 has no unit: it reads as offset 0 and gain 0, without an error.
    EXPECT_EQ(dialog.Offset()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Gain()->text(), QStringLiteral("0"));
    dialog.ChannelList()->setCurrentIndex(9);  // AI10: the unit's second channel
    EXPECT_EQ(dialog.Offset()->text(), QStringLiteral("-250"));
    EXPECT_EQ(dialog.Gain()->text(), QStringLiteral("123"));
    TypeOver(dialog.Offset(), QStringLiteral("5"));
    TypeOver(dialog.Gain(), QStringLiteral("-500"));
    EXPECT_TRUE(dialog.Update());
    EXPECT_EQ(unit.Register(1014), 5);
    EXPECT_EQ(unit.Register(1015), 9500);
    EXPECT_EQ(unit.Register(1004), 0);
    EXPECT_EQ(unit.Register(1005), 10000);
    EXPECT_TRUE(prompts.boxes.empty());
    window_.reset();
}

TEST_F(DeviceTest, NoRealUnitOffersNeitherDeviceDialog) {
    RecorderSettings settings = LanDefaults(1);  // TARGET0 has MACHINE 0: no unit
    Start(settings);
    ASSERT_TRUE(test::WaitFor([&] { return Engine().Io() != nullptr; }));
    EXPECT_EQ(DeviceEntries(), std::make_pair(false, false));
}

// A unit on a pty pair standing in for its USB port.
class UsbUnit : public DeviceTest {
  protected:
    void StartUsb(CUnitEmulator& unit, uint16_t machine, int32_t model) {
        ASSERT_TRUE(pair_.Ready()) << "socat did not make the pty pair";
        ASSERT_TRUE(unit.StartRtu(pair_.UnitEnd()));
        ASSERT_TRUE(BindComPort(kComPort, pair_.RecorderEnd()));
        RecorderSettings settings = Defaults();
        settings.CFG_TYPE.COMM = CommType::Usb;
        settings.CFG_COM.COM_PORT = kComPort;
        settings.CFG_COM.MACHINE = machine;
        Start(settings);
        ASSERT_TRUE(WaitForUnit(0, model));
    }

    QTemporaryDir folder_;
    emulator::SocatPair pair_{folder_.path().toStdString()};
};

// Only the SELDEN models take a wireless LAN configuration.
TEST_F(UsbUnit, TorvikN16OffersTheAdjustmentOnly) {
    CUnitEmulator unit{kModelTorvikN16, 0};
    StartUsb(unit, 1, kModelTorvikN16);
    EXPECT_EQ(DeviceEntries(), std::make_pair(true, false));
    window_.reset();
}

// A SELDEN N16 on USB.
class UsbWirelessLan : public UsbUnit {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        StartUsb(unit_, 2, kModelSeldenN16);
    }

    // Runs the tray command; `action` gets the dialog, if it opens, and must close it.
    bool RunCommand(const std::function<void(CDlgWirelessLan&)>& action) {
        ModalDriver driver([&](QDialog* modal) {
            if (auto* dialog = Expect<CDlgWirelessLan>(modal))
                action(*dialog);
        });
        window_->OnCommand(kCmdWirelessLan);
        return driver.Ran();
    }

    CUnitEmulator unit_{kModelSeldenN16, kSeldenN16WriteEnable};
};

TEST_F(UsbWirelessLan, ShowsTheUnitsBlockAndWritesTheEditedOneBehindTheWriteEnable) {
    EXPECT_EQ(DeviceEntries(), std::make_pair(true, true));
    PromptRecorder prompts;
    std::vector<QString> shown;
    const bool opened = RunCommand([&](CDlgWirelessLan& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wireless LAN Setting"));
        EXPECT_EQ(window_->OpenDialog(), &dialog);
        // The network key is a secret: never shown on the screen.
        EXPECT_EQ(dialog.Key()->echoMode(), QLineEdit::Password);
        shown = {QString::fromStdString(dialog.Address()->Address()),
                 QString::fromStdString(dialog.Mask()->Address()),
                 QString::fromStdString(dialog.Gateway()->Address()),
                 dialog.Port()->text(),
                 dialog.Mode()->currentText(),
                 dialog.Channel()->currentText(),
                 dialog.Dhcp()->currentText(),
                 QString::fromStdString(dialog.DhcpStart()->Address()),
                 dialog.Ssid()->text(),
                 dialog.Key()->text(),
                 dialog.Security()->currentText()};
        dialog.Address()->SetAddress("10.0.0.5");
        TypeOver(dialog.Port(), QStringLiteral("1502"));
        dialog.Mode()->setCurrentIndex(1);
        dialog.Channel()->setCurrentIndex(dialog.Channel()->count() - 1);
        dialog.Dhcp()->setCurrentIndex(0);
        dialog.DhcpStart()->SetAddress("10.0.0.100");
        TypeOver(dialog.Ssid(), QStringLiteral("Plant_2-a"));
        TypeOver(dialog.Key(), QStringLiteral("new key!"));
        dialog.accept();
    });
    ASSERT_TRUE(opened);
    const std::vector<QString> expectedShown{
        "192.168.0.10", "255.255.255.0",    "192.168.0.1",  "502",
        "AP",           " 6 (2.4GHz)",      "Disable",      "192.168.0.100",
        "VANTREL-UNIT", "emulated key 123", "WPA2-PSK(AES)"};
    EXPECT_EQ(shown, expectedShown);

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Information);
    EXPECT_EQ(prompts.Last(),
              QStringLiteral("The settings will take effect after the device is restarted."));
    const std::vector<uint16_t> expectedHead{0x0A00, 0x0005, 0xFFFF, 0xFF00, 0xC0A8, 0x0001, 1502,
                                             1,      48,     0,      0x0A00, 0x0064, 0,      0};
    std::vector<uint16_t> head;
    for (int32_t reg = 2001; reg <= 2014; ++reg)
        head.push_back(unit_.Register(reg));
    EXPECT_EQ(head, expectedHead);
    EXPECT_EQ(BlockBytes(unit_, kSsidRegister, kSsidRegisters), Padded("Plant_2-a", 32));
    EXPECT_EQ(BlockBytes(unit_, kKeyRegister, kKeyRegisters), Padded("new key!", 64));
    EXPECT_EQ(unit_.Register(2063), 0);
    // Written behind the write enable, and locked again afterwards.
    EXPECT_FALSE(unit_.RefusedLockedWrite());
    EXPECT_EQ(unit_.Register(2099), 0);
}

TEST_F(UsbWirelessLan, UnitValuesOutsideTheRulesShowAsDefaultsAndAreWrittenBackSo) {
    const std::string ssid32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    unit_.SetRegister(2009, 14);  // not a channel of the list
    PutBlockBytes(unit_, kSsidRegister, kSsidRegisters, ssid32);
    PutBlockBytes(unit_, kKeyRegister, kKeyRegisters, "key\x80with a byte above ASCII");
    SetLanguage(QStringLiteral("ja"));
    PromptRecorder prompts;
    std::vector<QString> shown;
    ASSERT_TRUE(RunCommand([&](CDlgWirelessLan& dialog) {
        shown = {dialog.Channel()->currentText(), dialog.Ssid()->text(), dialog.Key()->text()};
        dialog.accept();
    }));
    EXPECT_EQ(shown, (std::vector<QString>{" 6 (2.4GHz)", QString::fromStdString(ssid32), ""}));
    EXPECT_EQ(prompts.Last(), QString::fromUtf8("機器の再起動後に設定が有効となります。"));
    EXPECT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(unit_.Register(2009), 6);
    // 32 characters fill the field without a terminating zero.
    EXPECT_EQ(BlockBytes(unit_, kSsidRegister, kSsidRegisters), ssid32);
    EXPECT_EQ(BlockBytes(unit_, kKeyRegister, kKeyRegisters), std::string(64, '\0'));
}

TEST_F(UsbWirelessLan, AFailingUnitShowsErrorAndStaysLocked) {
    PromptRecorder prompts;
    // The block cannot be read: no dialog.
    unit_.SetFault({Fault::Exception, -1, 2001});
    EXPECT_FALSE(RunCommand([](CDlgWirelessLan& dialog) { dialog.reject(); }));
    unit_.ClearFault();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Error);
    EXPECT_EQ(prompts.Last(), QStringLiteral("ERROR"));

    // The block write is refused: "ERROR", and the unit is locked again.
    prompts.boxes.clear();
    ASSERT_TRUE(RunCommand([&](CDlgWirelessLan& dialog) {
        TypeOver(dialog.Ssid(), QStringLiteral("other"));
        unit_.SetFault({Fault::Exception, 1, 2001});
        dialog.accept();
    }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Error);
    EXPECT_EQ(prompts.Last(), QStringLiteral("ERROR"));
    EXPECT_EQ(BlockBytes(unit_, kSsidRegister, kSsidRegisters), Padded("VANTREL-UNIT", 32));
    EXPECT_EQ(unit_.Register(2099), 0);

    // Cancel writes nothing.
    prompts.boxes.clear();
    ASSERT_TRUE(RunCommand([](CDlgWirelessLan& dialog) {
        TypeOver(dialog.Ssid(), QStringLiteral("other"));
        dialog.reject();
    }));
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(BlockBytes(unit_, kSsidRegister, kSsidRegisters), Padded("VANTREL-UNIT", 32));
}

// The form's own rules, without a unit.
TEST(WirelessLanDialog, TextRulesAndRefusedFields) {
    SetLanguage(QStringLiteral("en"));
    LanConfig config;
    config.address = {192, 168, 0, 10};
    config.mask = {255, 255, 255, 0};
    config.gateway = {192, 168, 0, 1};
    config.dhcpStart = {192, 168, 0, 100};
    config.port = 502;
    {
        CDlgWirelessLan dialog(config, nullptr);
        struct Typing {
            CInputString* field;
            QString typed;
            QString kept;
        };
        const Typing typings[] = {
            // SSID: ASCII letters, digits, '_' and '-' only, at most 32.
            {dialog.Ssid(), QStringLiteral("ab c!d_-Z9.é"), QStringLiteral("abcd_-Z9")},
            {dialog.Ssid(), QString(40, QLatin1Char('s')), QString(32, QLatin1Char('s'))},
            // Key: printable ASCII, at most 64.
            {dialog.Key(), QStringLiteral("pass word!~é"), QStringLiteral("pass word!~")},
            {dialog.Key(), QString(70, QLatin1Char('k')), QString(64, QLatin1Char('k'))},
        };
        for (const Typing& t : typings) {
            SCOPED_TRACE(t.typed.toStdString());
            TypeOver(t.field, t.typed);
            EXPECT_EQ(t.field->text(), t.kept);
        }
        // Pasted text with a character outside the class is refused as a whole.
        dialog.Ssid()->setText(QStringLiteral("net"));
        dialog.Ssid()->setText(QStringLiteral("my net"));
        EXPECT_EQ(dialog.Ssid()->text(), QStringLiteral("net"));
    }

    struct Case {
        std::function<void(CDlgWirelessLan&)> spoil;
        QString message;
    };
    const Case cases[] = {
        {[](CDlgWirelessLan& d) { TypeOver(d.Port(), QStringLiteral("65536")); },
         QStringLiteral("TCP Port")},
        {[](CDlgWirelessLan& d) { d.Port()->clear(); }, QStringLiteral("TCP Port")},
        {[](CDlgWirelessLan& d) { d.Address()->Part(3)->clear(); }, QStringLiteral("IP Address")},
        {[](CDlgWirelessLan& d) { d.Mask()->Part(0)->clear(); }, QStringLiteral("Subnet mask")},
        {[](CDlgWirelessLan& d) { d.Gateway()->Part(1)->clear(); },
         QStringLiteral("Default gateway")},
        {[](CDlgWirelessLan& d) { d.DhcpStart()->Part(2)->clear(); },
         QStringLiteral("DHCP Start IP Address")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        CDlgWirelessLan dialog(config, nullptr);
        c.spoil(dialog);
        PromptRecorder prompts;
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.Last(), c.message);
        EXPECT_EQ(dialog.Config().port, 502);  // nothing stored
    }

    // The channel list: positions 0..16 and the channel numbers they stand for.
    CDlgWirelessLan dialog(config, nullptr);
    std::vector<QString> entries;
    for (int i = 0; i < dialog.Channel()->count(); ++i)
        entries.push_back(dialog.Channel()->itemText(i));
    const std::vector<QString> expected{
        " 1 (2.4GHz)", " 2 (2.4GHz)", " 3 (2.4GHz)", " 4 (2.4GHz)", " 5 (2.4GHz)", " 6 (2.4GHz)",
        " 7 (2.4GHz)", " 8 (2.4GHz)", " 9 (2.4GHz)", "10 (2.4GHz)", "11 (2.4GHz)", "12 (2.4GHz)",
        "13 (2.4GHz)", "36 (5GHz)",   "40 (5GHz)",   "44 (5GHz)",   "48 (5GHz)"};
    EXPECT_EQ(entries, expected);
    dialog.Channel()->setCurrentIndex(13);
    dialog.accept();
    EXPECT_EQ(dialog.Config().channel, 36);
    SetLanguage(QStringLiteral("ja"));
}

}  // namespace
}  // namespace vantrel
