// The "User" dialog against the stored service login, and the ambient conditions dialog against
// the ambient sensor simulator.
#include "../OptionsFixture.h"

#include "../../measure/SimLine.h"
#include "WeatherSensorDevice.h"

#include "shell/AmbientSensor.h"
#include "shell/dialogs/DlgAmbientConditions.h"
#include "shell/dialogs/DlgUser.h"
#include "shell/ServiceLogin.h"

#include "../../../../resources/Vamber/resource.h"

#include "core/Registry.h"
#include "ui/MessageBox.h"

namespace {

// Checks who gets the service level from the "User" dialog, and when an ambient reading is taken,
// shown or refused. The login tests set a login through CServiceLogin, run the dialog and ask it
// for the level, or read the registry directly to see what was written. The ambient tests go from
// parsing a sensor reply to CDlgAmbientConditions::Run, which reads the sensor and then either
// takes the values without a window or shows the dialog. Results are compared in the application's
// members and in the store.
class UserTest : public OptionsTest {
protected:
    // Runs the dialog once and ends it with the given button. The level is asked after DoModal has
    // returned, from the dialog object that is still alive.
    int LevelAfter(const char* login, const char* password, int button = IDOK)
    {
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            driver.SetText(IDC_USER_LOGIN, login);
            driver.SetText(IDC_USER_PASSWORD, password);
            Picture(dialog, "user");
            driver.Command(button);
        });
        CDlgUser dialog;
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, button);
        return dialog.GetUserLevel();
    }
};

TEST_F(UserTest, OnlyTheStoredLoginWithItsPasswordGivesTheServiceLevel)
{
    EXPECT_EQ(LevelAfter("service", "service"), 0) << "no login stored: nobody is the service user";
    EXPECT_EQ(LevelAfter("", ""), 0);

    // An ASSERT, because the table below means nothing without a stored login.
    ASSERT_TRUE(CServiceLogin::Set("technik", "Zielony-Tlen-42"));
    // Each row after the first differs from the stored pair in one thing: another password, a
    // capital letter, a trailing blank, an empty login or an empty password. The comparison is
    // therefore exact.
    struct Case {
        const char* login;
        const char* password;
        int level;
    } cases[] = {
        {"technik", "Zielony-Tlen-42", USER_LEVEL_SERVICE},
        {"technik", "Zielony-Tlen-43", 0},
        {"Technik", "Zielony-Tlen-42", 0},
        {"technik ", "Zielony-Tlen-42", 0},
        {"", "Zielony-Tlen-42", 0},
        {"technik", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelAfter(c.login, c.password), c.level) << c.login << "/" << c.password;
    EXPECT_EQ(LevelAfter("technik", "Zielony-Tlen-42", IDCANCEL), 0) << "Cancel gives nothing";
    // A login needs both parts; an empty one on either side is refused.
    EXPECT_FALSE(CServiceLogin::Set("", "x"));
    EXPECT_FALSE(CServiceLogin::Set("x", ""));
}

TEST_F(UserTest, TheStoreHoldsASaltedHashAndNeverThePassword)
{
    ASSERT_TRUE(CServiceLogin::Set("technik", "Zielony-Tlen-42"));
    HKEY key = nullptr;
    // Reads the registry past CServiceLogin, to see the bytes as they are stored.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Kelm\\Vamber\\Service", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::string everything;
    BYTE firstSalt[16] = {};
    for (DWORD i = 0;; ++i) {
        char name[64];
        // RegEnumValue overwrites the lengths with the actual ones, so they are set anew for each
        // value.
        DWORD nameLength = sizeof name, type = 0, size = 256;
        BYTE data[256];
        if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        // The raw bytes of the values are strung together, so one search covers them whatever the
        // values are called.
        everything.append(reinterpret_cast<char*>(data), size);
        if (std::string(name) == "Salt" && size == 16)
            std::copy(data, data + 16, firstSalt);
    }
    RegCloseKey(key);
    EXPECT_EQ(everything.find("Zielony"), std::string::npos);
    // The login is stored in clear text. Finding it also shows that the loop did read something,
    // without which the search for the password would prove nothing.
    EXPECT_NE(everything.find("technik"), std::string::npos);

    // The same password set again gets another salt, so another hash.
    ASSERT_TRUE(CServiceLogin::Set("technik", "Zielony-Tlen-42"));
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Kelm\\Vamber\\Service", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE salt[16] = {};
    DWORD type = 0, size = sizeof salt;
    ASSERT_EQ(RegQueryValueEx(key, "Salt", nullptr, &type, salt, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    // The strings are built with the length 16, because a salt may contain zero bytes that would
    // cut a C string short.
    EXPECT_NE(std::string(reinterpret_cast<char*>(salt), 16), std::string(reinterpret_cast<char*>(firstSalt), 16));
    EXPECT_TRUE(CServiceLogin::Check("technik", "Zielony-Tlen-42"));
    CServiceLogin::Remove();
    EXPECT_FALSE(CServiceLogin::Check("technik", "Zielony-Tlen-42"));
}

class AmbientTest : public OptionsTest {
protected:
    // Turns the text into bytes without its terminating zero, as the sensor would send it.
    static std::vector<BYTE> Reply(const char* text) { return std::vector<BYTE>(text, text + std::strlen(text)); }
};

TEST_F(AmbientTest, SensorRepliesOfTheRightFormOnly)
{
    // The expected numbers follow from the three hexadecimal bytes. Pressure is 1118 less the
    // first: 1E is 30, which gives 1088, and 69 is 105, which gives 1013. Humidity is the second
    // byte as it stands, 3C being 60. The third counts half degrees and loses its fraction: 2D is
    // 45, so 22. Replies marked false leave the numbers at zero, and they are not compared.
    struct Case {
        const char* reply;
        bool good;
        int temperature, pressure, humidity;
    } cases[] = {
        {"1E 3C-2D \r\n", true, -22, 1088, 60},
        {"1e 3c+2d \r\n", true, 22, 1088, 60},
        {"00 14 29 \r\n", true, 20, 1118, 20},  // any character but '-' is positive
        {"69 FF-01 \r\n", true, 0, 1013, 255},  // half a degree below zero is 0
        {"1E 3C-2D\r\r\n", false},
        {"1G 3C-2D \r\n", false},
        {"1E_3C-2D \r\n", false},
        {"1E 3C-2D \n\r", false},
        {"1E 3C-2D \r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        AmbientReading reading;
        const std::vector<BYTE> reply = Reply(c.reply);
        ASSERT_EQ(bool(CAmbientSensor::ParseReply(reply.data(), int(reply.size()), reading)), c.good);
        if (!c.good)
            continue;
        EXPECT_EQ(reading.temperature, c.temperature);
        EXPECT_EQ(reading.pressure, c.pressure);
        EXPECT_EQ(reading.humidity, c.humidity);
    }
}

TEST_F(AmbientTest, AGoodAutomaticReadingBeforeATestIsTakenUnseen)
{
    auto device = std::make_unique<CWeatherSensorDevice>();
    device->SetReply(Reply("1E 3C-2D \r\n"));
    SimLine line(std::move(device));
    // The setting is a set of bits: 1 switches automatic reading on and 2 stands for "don't show",
    // so 3 is both.
    App().m_nAmbientConfig = 3;
    App().m_nAmbientCom = int(kSimPort);
    ModalScript none; // any window fails the test
    EXPECT_EQ(CDlgAmbientConditions::Run(App(), FALSE), IDOK);
    // The reading is requested from the sensor with the single character 1.
    EXPECT_EQ(line.Received(0, 1), std::string("1"));
    EXPECT_EQ(App().m_nTemperature, -22);
    EXPECT_EQ(App().m_nPressure, 1088);
    EXPECT_EQ(App().m_nHumidity, 60);
    // Taken without a window, the values still go to the store as well as to the application.
    EXPECT_EQ(Stored(VamberSection::Weather, "Pressure"), 1088);
    EXPECT_EQ(Stored(VamberSection::Weather, "Config"), 3);
    EXPECT_FALSE(App().m_dateAmbient.GetStatus() != COleDateTime::valid);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AmbientTest, TheWindowShowsFromTheMenuOutOfRangeOrWithoutDontShow)
{
    // Each row breaks one of the conditions for taking a reading unseen: the call comes from the
    // menu, the pressure is out of range, or bit 2 of the setting is missing.
    struct Case {
        const char* what;
        int config;
        BOOL explicitCall;
        int pressure;
    } cases[] = {
        {"from the menu", 3, TRUE, 1013},
        {"1118 hPa is above the range", 3, FALSE, 1118},
        {"don't show not set", 1, FALSE, 1013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are pressure, humidity and temperature, in this order.
        SimLine line(std::make_unique<CWeatherSensorDevice>(c.pressure, 45, 21));
        App().m_nAmbientConfig = c.config;
        App().m_nAmbientCom = int(kSimPort);
        // Differs from the pressures the sensor sends, so the field tells the setting from a
        // reading.
        App().m_nPressure = 987;
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_AMBIENT_PRESSURE), CString("987")) << "the reading is not in the fields";
            EXPECT_EQ(driver.Check(IDC_AMBIENT_DONT_SHOW), UINT(c.config == 3 ? BST_CHECKED : BST_UNCHECKED));
            EXPECT_TRUE(driver.HasFocus(IDC_AMBIENT_TEMPERATURE));
            Picture(dialog, "ambient");
            driver.PressCancel();
        });
        EXPECT_EQ(CDlgAmbientConditions::Run(App(), c.explicitCall), IDCANCEL);
        EXPECT_TRUE(script.Done());
        // -12345 is what Stored() gives for a value that is not in the store.
        EXPECT_EQ(Stored(VamberSection::Weather, "Pressure"), -12345) << "Cancel stores nothing";
    }
}

TEST_F(AmbientTest, AFailedSilentReadingIsRepeatedWithMessagesOnceTheWindowShows)
{
    auto device = std::make_unique<CWeatherSensorDevice>();
    CWeatherSensorDevice* sensor = device.get();
    // The reply has its full length but ends in CR CR where CR LF is required, so the parser
    // refuses it.
    sensor->SetReply(Reply("1E 3C-2D \r\r"));
    SimLine line(std::move(device));
    App().m_nAmbientConfig = 3;
    App().m_nAmbientCom = int(kSimPort);
    ModalScript script;
    script.Then([&](CDialog&, DialogDriver& driver) {
        // The repetition waits in the message queue; without pumping there would be no box to look
        // at yet.
        UiPump::Pump(); // the posted "Read now"
        ASSERT_EQ(m_boxes.Boxes().size(), 1u) << "the first reading was silent, its repetition not";
        EXPECT_EQ(m_boxes.LastText(), CString("Incorect values read."));
        EXPECT_TRUE(m_boxes.Boxes()[0].type & MB_ICONEXCLAMATION);
        // Two requests have arrived, one from the silent reading and one from its repetition.
        EXPECT_EQ(line.Received(0, 2), std::string("11"));

        // The user types values, then a good reading replaces them; the port comes from its field.
        driver.SetText(IDC_AMBIENT_TEMPERATURE, "25");
        sensor->SetValues(1000, 55, -3);
        driver.Click(IDC_AMBIENT_READ_NOW);
        EXPECT_EQ(driver.Text(IDC_AMBIENT_TEMPERATURE), CString("-3"));
        EXPECT_EQ(driver.Text(IDC_AMBIENT_PRESSURE), CString("1000"));
        EXPECT_EQ(driver.Text(IDC_AMBIENT_HUMIDITY), CString("55"));

        // A silent sensor: the port's own message.
        line.Sim().InjectFault(SimFault::Silence());
        driver.Click(IDC_AMBIENT_READ_NOW);
        EXPECT_EQ(m_boxes.Boxes().size(), 2u);
        // A failed reading leaves the fields alone, so OK afterwards takes the last good values.
        EXPECT_EQ(driver.Text(IDC_AMBIENT_PRESSURE), CString("1000"));
        driver.PressOk();
    });
    EXPECT_EQ(CDlgAmbientConditions::Run(App(), FALSE), IDOK);
    EXPECT_EQ(App().m_nTemperature, -3);
    EXPECT_EQ(App().m_nHumidity, 55);
    EXPECT_EQ(Stored(VamberSection::Weather, "Temperature"), -3);
}

TEST_F(AmbientTest, TheOnCheckRulesTheReadingControlsAndTheBitsAndRangesHoldTheDialog)
{
    App().m_nAmbientConfig = 0;
    App().m_nAmbientCom = 250; // clamped into 1..100
    ModalScript script;
    script.Then([&](CDialog&, DialogDriver& driver) {
        EXPECT_EQ(driver.Text(IDC_AMBIENT_PORT), CString("100"));
        // With automatic reading off, the controls that belong to it are disabled.
        for (int id : {IDC_AMBIENT_DONT_SHOW, IDC_AMBIENT_PORT, IDC_AMBIENT_READ_NOW, IDC_AMBIENT_PORT_LABEL})
            EXPECT_FALSE(driver.IsEnabled(id)) << id;
        driver.Click(IDC_AMBIENT_AUTO_ON);
        EXPECT_TRUE(driver.IsEnabled(IDC_AMBIENT_READ_NOW));
        // Switching automatic reading on does not bring "don't show" with it; the click below sets
        // that bit.
        EXPECT_EQ(driver.Check(IDC_AMBIENT_DONT_SHOW), UINT(BST_UNCHECKED));
        driver.Click(IDC_AMBIENT_DONT_SHOW);
        driver.SetText(IDC_AMBIENT_PORT, "0");
        driver.PressOk();
        EXPECT_EQ(m_boxes.Boxes().size(), 1u) << "port 0 refused while automatic reading is on";
        driver.SetText(IDC_AMBIENT_PORT, "7");
        // The port is good by now, so the second box is due to the humidity. 20 is the lowest
        // value accepted, and a refused OK leaves the dialog open for the next try.
        driver.SetText(IDC_AMBIENT_HUMIDITY, "19");
        driver.PressOk();
        EXPECT_EQ(m_boxes.Boxes().size(), 2u) << "19 % refused";
        driver.SetText(IDC_AMBIENT_HUMIDITY, "20");
        driver.PressOk();
    });
    EXPECT_EQ(CDlgAmbientConditions::Run(App(), TRUE), IDOK);
    // Bit 1 from the automatic reading and bit 2 from "don't show" make 3.
    EXPECT_EQ(App().m_nAmbientConfig, 3);
    EXPECT_EQ(App().m_nAmbientCom, 7);
    EXPECT_EQ(App().m_nHumidity, 20);
    EXPECT_EQ(Stored(VamberSection::Weather, "COM"), 7);
}

} // namespace
