/*
 * Drives CVamberApp::SerialSettings in both directions, TRUE to load and FALSE to store, and
 * compares the app's members with what the store then holds. A load also writes its result back,
 * so a typical check plants a raw value, loads, and reads the same entry again. Whole-store checks
 * walk the registry keys into a map and compare it with one table of defaults. All tests share the
 * process-wide store and environment, so a test that changes the locale or an environment variable
 * restores it before its final checks. The last test runs this executable a second time to prove
 * that the values outlive the process.
 */
#include "VamberAppFixture.h"

#include "support/RunProgram.h"
#include "utilities/Dates.h"
#include "utilities/Profile.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Relative to HKEY_CURRENT_USER. It has to be the key that the app's profile calls write under;
// with another path DumpKey would find nothing and return an empty dump.
constexpr const char* kAppKey = "Software\\Kelm\\Vamber";

// Both fields take part in the comparison, so a REG_DWORD 1 and a REG_SZ "1" are different and a
// setting stored with the wrong type is caught.
struct Stored {
    DWORD type;
    std::string text; // REG_DWORD as a signed decimal number, REG_SZ as it is

    bool operator==(const Stored& other) const { return type == other.type && text == other.text; }
};
using Dump = std::map<std::string, Stored>; // "Section\Value" -> what the store holds

// Found by googletest when a comparison of dumps fails. It has to stay in the same namespace as
// Stored for that lookup to work. The quotes make an empty string or a stray space visible.
std::ostream& operator<<(std::ostream& os, const Stored& s)
{
    return os << (s.type == REG_DWORD ? "dword " : s.type == REG_SZ ? "sz " : "other ") << '"' << s.text << '"';
}

// Every value below 'path' (and its sub-keys), named "sub\key\Value" relative to 'prefix'.
void DumpKey(const std::string& path, const std::string& prefix, Dump& dump)
{
    HKEY key = nullptr;
    // A missing key adds nothing to the dump and is no error, so an untouched store simply gives
    // an empty map.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[512];
        // nameLength and size go in as buffer sizes and come back as actual lengths, so they are
        // set anew on each pass. Carried over, a short name would shrink the buffer offered for
        // the next one and end the loop early.
        DWORD nameLength = sizeof name, type = 0;
        BYTE data[8192];
        DWORD size = sizeof data;
        // Any result but success ends the loop, not just the end of the list. Values are therefore
        // expected to fit the 8192 bytes, and names the 512.
        if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::string text;
        // The cast to int shows 0xFFFFFFFF as "-1", the way the tables write negative numbers.
        // Every other type is taken as text: one closing null byte is dropped if present, and a
        // value of size 0 gives an empty string.
        if (type == REG_DWORD)
            text = std::to_string(int(*reinterpret_cast<DWORD*>(data)));
        else
            text.assign(reinterpret_cast<char*>(data), size && data[size - 1] == 0 ? size - 1 : size);
        // On return nameLength leaves out the terminating null, so the string holds just the name.
        dump[prefix + std::string(name, nameLength)] = {type, text};
    }
    // Sub-keys are enumerated separately from values. The prefix grows with the path: "Settings"
    // gives "Settings\", its sub-key "Advanced" gives "Settings\Advanced\", and a value there is
    // named "Settings\Advanced\MASampleSize", as in kDefaults.
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameLength = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::string sub(name, nameLength);
        DumpKey(path + "\\" + sub, prefix + sub + "\\", dump);
    }
    RegCloseKey(key);
}

Dump DumpSettings()
{
    Dump dump;
    DumpKey(kAppKey, "", dump);
    return dump;
}

// Parentheses matter here: with braces the string would be the two characters of code 33 and '0'.
// Both constants must stay above kDefaults, which copies them during static initialisation in
// order of definition.
const std::string kZeros33(33, '0');
const std::string kTombelDefault = std::string(8, '1') + std::string(124, '0');

// The type in each row below is checked as strictly as the text. Names are compared character by
// character, so odd spellings and doubled spaces, as in "Stabil O2Head  Coef", are part of the key
// and must not be tidied.
constexpr DWORD I = REG_DWORD;
constexpr DWORD S = REG_SZ; // also doubles and dates: text

// Every setting with its default, as the store must hold it after the first start.
const std::pair<const char*, Stored> kDefaults[] = {
    {"Weather conditions\\Date", {S, "0"}},
    {"Weather conditions\\Temperature", {I, "20"}},
    {"Weather conditions\\Pressure", {I, "987"}},
    {"Weather conditions\\Humidity", {I, "60"}},
    {"Weather conditions\\Config", {I, "0"}},
    {"Weather conditions\\COM", {I, "1"}},
    {"Test options\\Calibration - Spirometr\\Calm Breath Count", {I, "15"}},
    {"Test options\\Calibration - Spirometr\\Calm Breath Unevenness", {I, "1"}},
    {"Test options\\Calibration - Spirometr\\Volume Pump", {S, "3"}},
    {"Test options\\Calibration - Spirometr\\Volume Correction Coef Ex", {S, "0"}},
    {"Test options\\Calibration - Spirometr\\Volume Correction Coef In", {S, "0"}},
    {"Test options\\Calibration - Spirometr\\Ambient Pressure Calib Spiro", {I, "987"}},
    {"Test options\\Calibration - Spirometr\\Date", {S, "0"}},
    {"Test options\\Calibration - Gas\\Gas O2 Model", {S, "15"}},
    {"Test options\\Calibration - Gas\\Gas CO2 Model", {S, "5"}},
    {"Test options\\Calibration - Gas\\Gas O2 Coef", {S, "0"}},
    {"Test options\\Calibration - Gas\\Gas CO2 Coef", {S, "0"}},
    {"Test options\\Calibration - Gas\\Ambient Pressure Calib Gases", {I, "987"}},
    {"Test options\\Calibration - Gas\\Date", {S, "0"}},
    {"Test options\\Field Test\\Started test file", {S, ""}},
    {"Test options\\Field Test\\Continue test", {I, "0"}},
    {"Test options\\Field Test\\FieldTestFlashRecord", {I, "0"}},
    {"Test options\\Stabilisation\\Stabilisation Method", {I, "0"}},
    {"Test options\\Stabilisation\\Stabil O2 Concentration", {S, "50"}},
    {"Test options\\Stabilisation\\Stabil Air Temperature", {S, "20"}},
    {"Test options\\Stabilisation\\Stabil Air Humid", {S, "45"}},
    {"Test options\\Stabilisation\\Stabil O2 Flow", {S, "1"}},
    {"Test options\\Stabilisation\\Stabil Air Flow", {S, "1"}},
    {"Test options\\Stabilisation\\Stabil Prepare Volume", {S, "50"}},
    {"Test options\\Stabilisation\\Stabil Read Port Nr", {I, "3"}},
    {"Test options\\Stabilisation\\Stabil Ctrl Port Nr", {I, "4"}},
    {"Test options\\Stabilisation\\Stabil O2 Coef", {S, "1"}},
    {"Test options\\Stabilisation\\Stabil O2 Model", {S, "50"}},
    {"Test options\\Stabilisation\\Date", {S, "0"}},
    {"Test options\\Stabilisation\\Stabil O2 Calib Press", {S, "987"}},
    {"Test options\\Stabilisation\\Stabil O2 Divider", {S, "1"}},
    {"Test options\\Stabilisation\\Stabil O2Head  Coef", {S, "0"}},
    {"Test options\\Stabilisation\\Stabil O2Head  Model Conc", {S, "50"}},
    {"Test options\\Stabilisation\\Stabil O2Head Calib Press", {S, "987"}},
    {"Test options\\Stabilisation\\O2Head Date", {S, "0"}},
    {"Test options\\Stabilisation\\Stabil O2 Gas Contretation", {S, "100"}},
    {"Test options\\Stabilisation\\Heater Prepare Time", {I, "20"}},
    {"Test options\\Stabilisation\\StabilTVMltplr", {S, "1"}},
    {"Test options\\Cardiac Output\\CO CO2 Flow", {S, "1"}},
    {"Test options\\Cardiac Output\\CO Air Flow", {S, "1"}},
    {"Test options\\Cardiac Output\\CO Prepare Volume", {S, "50"}},
    {"Test options\\Cardiac Output\\CO Read Port Nr", {I, "3"}},
    {"Test options\\Cardiac Output\\CO Ctrl Port Nr", {I, "4"}},
    {"Test options\\Cardiac Output\\CO Bottle Conc", {S, "100"}},
    {"Test options\\Cardiac Output\\CO Mixture Conc", {S, "50"}},
    {"Test options\\Cardiac Output\\CO RB Mode Max Breaths", {I, "20"}},
    {"Test options\\Cardiac Output\\CO RB Mode Max Unevenness", {I, "10"}},
    {"Test options\\Cardiac Output\\CO with EKG", {I, "0"}},
    {"Test options\\Cardiac Output\\Ctrl1 - CO2 Valve", {S, ""}},
    {"Test options\\Cardiac Output\\Ctrl2 - Air Valve", {S, ""}},
    {"Test options\\Cardiac Output\\Ctrl3 - Vacuum Pump", {S, ""}},
    {"Test options\\Cardiac Output\\Ctrl4 - Gas Sensor", {S, ""}},
    {"Test options\\Cardiac Output\\GasCOCountIdleTime", {I, "0"}},
    {"Connection\\ConnectionType", {I, "0"}},
    {"Connection\\COM", {I, "1"}},
    {"Connection\\CtrlCOM", {I, "2"}},
    {"Connection\\BaudRate", {I, "4800"}},
    {"Connection\\Timeout", {I, "200"}},
    {"Connection\\PacketLength", {I, "14"}},
    {"Connection\\m_bVamber_M_ExtPacket", {I, "0"}},
    {"Connection\\ZeroSpiroTime", {I, "1000"}},
    {"Connection\\ZeroGasTime", {I, "39000"}},
    {"Connection\\StillnessLimit", {I, "30000"}},
    {"Connection\\ReadAddTempHumid", {I, "0"}},
    {"Connection\\CommKindAddTempHumid", {I, "0"}},
    {"Connection\\PortNrAddTempHumid", {I, "1"}},
    {"Connection\\BP_Device_Port", {I, "2"}},
    {"Connection\\EffortDev\\ErgometerType", {I, "0"}},
    {"Connection\\EffortDev\\ErgometrTypeDriver", {I, "0"}},
    {"Connection\\EffortDev\\COM", {I, "1"}},
    {"Connection\\EffortDev\\Timeout", {I, "200"}},
    {"Connection\\ErgometrDev\\COM", {I, "1"}},
    {"Connection\\ErgometrDev\\Timeout", {I, "200"}},
    {"Connection\\SourceHr\\SourceHr", {I, "0"}},
    {"Connection\\SourceHr\\SourceHrMonark829", {I, "0"}},
    {"Settings\\UILanguage", {I, "2"}},
    {"Settings\\DocViewChartCount", {I, "3"}},
    {"Settings\\DocViewChartOnLineCount", {I, "0"}},
    {"Settings\\DocViewChartCnfg", {I, "3"}},
    {"Settings\\DocViewChartKindCnfg", {I, "0"}},
    {"Settings\\DocViewTableHight", {I, "20"}},
    {"Settings\\TestViewStep", {I, "15"}},
    {"Settings\\TablePredicts", {I, "0"}},
    {"Settings\\Scroll Range [sek.]", {S, "60"}},
    {"Settings\\ViewableParamsStr", {S, kZeros33}},
    {"Settings\\ParamsConfigStr", {S, ""}},
    {"Settings\\PopupParamStr", {S, kZeros33}},
    {"Settings\\View AT3 Configuration", {S, "1000000000000000000000"}},
    {"Settings\\TombelParams", {S, kTombelDefault}},
    {"Settings\\LoadSource", {I, "16777215"}},
    {"Settings\\PathName", {S, "c:\\kelm\\Test results\\"}},
    {"Settings\\ErgometrCooperationMode", {I, "0"}},
    {"Settings\\LoadType", {I, "0"}},
    {"Settings\\WayOfTreadMillWatt", {I, "0"}},
    {"Settings\\ReadSpO2", {I, "0"}},
    {"Settings\\MinPhsTimeEnergy", {I, "3"}},
    {"Settings\\BMRAuthor", {I, "1"}},
    {"Settings\\ReadBloodPress", {I, "0"}},
    {"Settings\\ReadBP_Every_Phase", {I, "0"}},
    {"Settings\\BP_Measure_Freq", {I, "1"}},
    {"Settings\\SmartSoftEKG Cooperation", {I, "0"}},
    {"Settings\\ReadVentraInternal", {I, "1"}},
    {"Settings\\ReadBVParams", {I, "0"}},
    {"Settings\\ShowFinishTestReason", {I, "0"}},
    {"Settings\\ShowSPB_DPB_Borg_OnPhaseChange", {I, "0"}},
    {"Settings\\Advanced\\MASampleSize", {I, "12"}},
    {"Settings\\Advanced\\GasO2Divider", {S, "1"}},
    {"Settings\\Advanced\\GasRiseO2Divider", {S, "1"}},
    {"Settings\\Advanced\\GasCO2Divider", {S, "1"}},
    {"Settings\\Advanced\\Aplication Type", {I, "0"}},
    {"Settings\\Advanced\\Valve System", {I, "0"}},
    {"Settings\\Advanced\\Count calorymetry", {I, "1"}},
    {"Settings\\Advanced\\Indirect calorymetry", {I, "1"}},
    {"Settings\\Advanced\\Radio System", {I, "0"}},
    {"Settings\\Advanced\\Service", {I, "0"}},
    {"Settings\\Advanced\\TestTempFile", {I, "0"}},
    {"Settings\\Advanced\\ATPS_BTPS_Correction", {I, "1"}},
    {"Settings\\Advanced\\A_FeO2", {S, "0"}},
    {"Settings\\Advanced\\B_FeO2", {S, "1"}},
    {"Settings\\Advanced\\A_FeCO2", {S, "0"}},
    {"Settings\\Advanced\\B_FeCO2", {S, "1"}},
    {"Settings\\Advanced\\A_FetO2", {S, "0"}},
    {"Settings\\Advanced\\B_FetO2", {S, "1"}},
    {"Settings\\Advanced\\A_FetCO2", {S, "0"}},
    {"Settings\\Advanced\\B_FetCO2", {S, "1"}},
    {"Settings\\Advanced\\Time_Balance_Volume", {S, "120"}},
    {"Settings\\Advanced\\IdleTimeHr", {S, "10000"}},
    {"Settings\\Advanced\\IdleTimeSpO2", {S, "1000"}},
    {"Settings\\Advanced\\GasCountIdleTime", {I, "0"}},
    {"Settings\\Advanced\\EnableSkipVentil", {I, "0"}},
    {"Settings\\Advanced\\Auto Stop After Phases", {I, "0"}},
    {"Settings\\Advanced\\T2000_Speed_Mltplr", {S, "1"}},
    {"Settings\\Advanced\\T2000_Slope_Mltplr", {S, "1"}},
    {"Settings\\Advanced\\Wessant Special Version Stabilisation", {I, "0"}},
    {"Settings\\Advanced\\Flow Treshold - m_dFlowThreshold", {S, "0.015"}},
    {"Settings\\Advanced\\Volume Treshold - m_dVolumeThreshold", {S, "0.05"}},
    {"Settings\\Advanced\\PowerOnSensors", {I, "1"}},
    {"Print Config\\Inst name 1", {S, ""}},
    {"Print Config\\Inst name 2", {S, ""}},
    {"Print Config\\Print color", {I, "0"}},
    {"Print Config\\Charts per Page", {I, "2"}},
    {"Print Config\\Print Configuration", {I, "1"}},
    {"Print Config\\9 Plot AT Raport Configuration", {S, "11111111100000000000"}},
    {"Print Config\\Extra Plot AT Raport Configuration", {S, "11000000000000000000"}},
};

// Turns the table into the same map type that DumpSettings returns, so the order of the rows does
// not matter. Names must be unique: a repeated one would replace the earlier row without notice.
Dump DefaultDump()
{
    Dump dump;
    for (const auto& [name, stored] : kDefaults)
        dump[name] = stored;
    return dump;
}

// The common value through which the program asks the spirometry program for its parameters.
std::optional<DWORD> WantExportedParams()
{
    // This key lies beside kAppKey, not below it, so DumpSettings does not see it and it needs its
    // own reader. An absent key, an absent value, a type other than REG_DWORD and data larger than
    // four bytes all come back as nullopt.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Common Settings", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, data = 0, size = sizeof data;
    LONG rc = RegQueryValueEx(key, CS_EXPORT_PARAMS, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? std::optional<DWORD>(data) : std::nullopt;
}

// Samples the members, while the dump comparison covers the whole table. The two together catch a
// load that writes a default to the store but leaves the member at another value.
void CheckDefaults(const CVamberApp& app)
{
    // The text "0" in the store stands for "no date" and must load as null, not as the valid day
    // 0, 1899-12-30.
    EXPECT_EQ(app.m_dateAmbient.GetStatus(), COleDateTime::null);
    EXPECT_EQ(app.m_dateCalibSpiro.GetStatus(), COleDateTime::null);
    EXPECT_EQ(app.m_dateCalibGas.GetStatus(), COleDateTime::null);
    EXPECT_EQ(app.m_dateStabilO2Calib.GetStatus(), COleDateTime::null);
    EXPECT_EQ(app.m_dateStabilO2HeadCalib.GetStatus(), COleDateTime::null);
    EXPECT_EQ(app.m_nPressure, 987);
    EXPECT_EQ(app.m_nTemperature, 20);
    EXPECT_EQ(app.m_dVolumePump, 3.0);
    // Exact comparison works because the text "0.015" and this literal round to the same double.
    EXPECT_EQ(app.m_dFlowThreshold, 0.015);
    // The same number as the 16777215 in kDefaults.
    EXPECT_EQ(app.m_nLoadSource, 0xFFFFFF);
    EXPECT_EQ(app.m_nReadVentraInternal, 1);
    EXPECT_EQ(app.m_strPathName, "c:\\kelm\\Test results\\");
    EXPECT_EQ(app.m_strTombelParams, kTombelDefault.c_str());
    // A load fills both the working selection and the user's own copy from the one stored setting.
    EXPECT_EQ(app.m_strTombelParamsOwn, kTombelDefault.c_str());
    EXPECT_EQ(app.m_strViewableParams, kZeros33.c_str());
    EXPECT_EQ(app.m_strViewAT3Config, "1000000000000000000000");
    EXPECT_EQ(app.m_str9PlotATConfig, "11111111100000000000");
}

// Dates pass the store as day numbers of 15 significant digits: equal to the second.
CString Stamp(const COleDateTime& date)
{
    // With five digits before the point, ten remain after it, a step of about 9 microseconds, so
    // times agree when printed in whole seconds. A null and an invalid date give the same text;
    // tests that must tell them apart use GetStatus.
    return date.GetStatus() == COleDateTime::valid ? date.Format("%Y-%m-%d %H:%M:%S") : CString("not valid");
}

void SetStored(CVamberApp& app, const char* section, const char* entry, const char* text)
{
    // A failed assertion here leaves just this helper. The calling test is marked as failed but
    // goes on.
    ASSERT_TRUE(app.WriteProfileString(section, entry, text));
}

} // namespace

TEST_F(VamberAppTest, EmptyStoreLoadsEveryDefaultAndWritesItBack)
{
    // Members hold non-defaults before the load, so that a setting the load forgets shows up.
    App().m_nPressure = 1000;
    App().m_strPathName = "x";
    App().m_dFlowThreshold = 0.5;
    App().SerialSettings(TRUE);

    // Map equality fails on a missing entry, an extra entry, a wrong type or a wrong text, so a
    // setting added to the app needs a row in kDefaults as well.
    EXPECT_EQ(DumpSettings(), DefaultDump());
    EXPECT_EQ(WantExportedParams(), std::optional<DWORD>(1));
    CheckDefaults(App());

    // A store of what was loaded changes nothing.
    App().SerialSettings(FALSE);
    // Catches a value that changes its text on the way through a member, for example a double
    // printed differently from how it was read.
    EXPECT_EQ(DumpSettings(), DefaultDump());
}

TEST_F(VamberAppTest, StoreWritesEveryValueEvenWithoutALoad)
{
    // Before any load the numbers hold their defaults, the strings are empty and the dates are day
    // 0, which is stored as "no date".
    App().SerialSettings(FALSE);
    const Dump dump = DumpSettings();
    const Dump defaults = DefaultDump();
    // Equal sizes plus every default found by name below prove that the two sets of names are the
    // same, with nothing extra in the dump.
    ASSERT_EQ(dump.size(), defaults.size());
    for (const auto& [name, stored] : defaults) {
        auto it = dump.find(name);
        ASSERT_NE(it, dump.end()) << name;
        EXPECT_EQ(it->second.type, stored.type) << name;
        // A string setting is still empty here although its default may not be:
        // "Settings\PathName" is stored as "" and the table has a path. For such an entry just the
        // type is checked. Numbers kept as REG_DWORD also have text and are compared in full.
        if (!it->second.text.empty()) // a double or a date: never empty
            EXPECT_EQ(it->second.text, stored.text) << name;
    }
    EXPECT_EQ(WantExportedParams(), std::optional<DWORD>(1));
}

TEST_F(VamberAppTest, BadStoredValuesAreRepaired)
{
    // Both lengths are ones the load must refuse. The strings have to outlive the case table,
    // which keeps their c_str() pointers.
    const std::string tooLongPath(129, 'p');
    const std::string tooLongName(61, 'i');
    struct Case {
        const char* section;
        const char* entry;
        const char* stored;
        const char* loaded; // what the store holds after the load
    };
    // Rows run in order on one app and one store, so a later row overwrites an earlier one for the
    // same entry. Bad values are replaced whole, not trimmed or clamped: a flag string one digit
    // longer than its default becomes the default. A divider may be negative but not zero, and
    // "-0" counts as zero. A decimal comma is refused; blanks around a number are dropped.
    const Case cases[] = {
        {"Test options\\Calibration - Gas", "Gas O2 Coef", "0.5", "0"},
        {"Test options\\Calibration - Gas", "Gas CO2 Coef", "1.2", "1.2"},
        {"Test options\\Calibration - Gas", "Gas CO2 Model", "8.0000001", "5"},
        {"Test options\\Calibration - Spirometr", "Volume Pump", "abc", "3"},
        {"Test options\\Calibration - Spirometr", "Volume Correction Coef Ex", "0.8", "0.8"},
        {"Test options\\Calibration - Spirometr", "Volume Correction Coef In", "1,1", "0"},
        {"Test options\\Stabilisation", "Stabil O2 Divider", "0", "1"},
        {"Test options\\Stabilisation", "Stabil O2 Divider", "-100", "-100"},
        {"Settings\\Advanced", "GasO2Divider", "0", "1"},
        {"Settings\\Advanced", "GasRiseO2Divider", "-0", "1"},
        {"Settings\\Advanced", "GasCO2Divider", "-2.5", "-2.5"},
        {"Settings\\Advanced", "GasCO2Divider", "300.5", "1"},
        {"Test options\\Stabilisation", "StabilTVMltplr", "0", "0"}, // a multiplier may be 0
        {"Settings", "PathName", tooLongPath.c_str(), "c:\\kelm\\Test results\\"},
        {"Settings", "PathName", "d:\\results\\", "d:\\results\\"},
        {"Settings", "View AT3 Configuration", "0100000000000000000000", "0100000000000000000000"},
        {"Settings", "View AT3 Configuration", "01000000000000000000000", "1000000000000000000000"},
        {"Print Config", "9 Plot AT Raport Configuration", "10101010100000000000", "10101010100000000000"},
        {"Print Config", "Extra Plot AT Raport Configuration", "101000000000000000000", "11000000000000000000"},
        {"Print Config", "Inst name 1", tooLongName.c_str(), ""},
        {"Settings", "Scroll Range [sek.]", "1e3", "60"},
        {"Settings", "Scroll Range [sek.]", " 600 ", "600"},
    };
    for (const Case& c : cases) {
        SetStored(App(), c.section, c.entry, c.stored);
        App().SerialSettings(TRUE);
        // Reads the store, not the member, which shows that the load also wrote the repaired text
        // back.
        EXPECT_EQ(App().GetProfileString(c.section, c.entry), c.loaded) << c.section << "\\" << c.entry << " = " << c.stored;
    }
    // The members follow the last row of each entry: "-100" was kept, "300.5" fell back to 1 and "
    // 600 " was read as 600.
    EXPECT_EQ(App().m_dStabilO2Divider, -100.0);
    EXPECT_EQ(App().m_dGasCO2Divider, 1.0);
    EXPECT_EQ(App().m_dScrollRange, 600.0);
}

TEST_F(VamberAppTest, IntegersOutOfRangeOrOfAnotherTypeBecomeTheDefault)
{
    struct Case {
        const char* section;
        const char* entry;
        int stored;
        int loaded;
    };
    // Several pairs sit on both sides of a limit: -40 degrees is kept and -41 becomes 20.
    // LoadSource refuses -1 but takes 0x7FFFFFFF. Print Configuration refuses 0x10000001, while
    // RoundTrip below expects 0x10000000 to survive.
    const Case cases[] = {
        {"Weather conditions", "Pressure", 850, 987},
        {"Weather conditions", "Pressure", 1100, 1100},
        {"Weather conditions", "Temperature", -41, 20},
        {"Weather conditions", "Temperature", -40, -40},
        {"Settings", "UILanguage", 4, 2},
        {"Settings", "UILanguage", 0, 0},
        {"Settings", "LoadSource", -1, 0xFFFFFF},
        {"Settings", "LoadSource", 0x7FFFFFFF, 0x7FFFFFFF},
        {"Print Config", "Print Configuration", 0x10000001, 1},
        {"Connection", "BaudRate", 115200, 115200},
        {"Connection", "PacketLength", 6, 14},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(App().WriteProfileInt(c.section, c.entry, c.stored));
        App().SerialSettings(TRUE);
        // The cast brings negative values such as -40 back from the unsigned result. The fallback
        // -9999 appears in no row, so a missing entry cannot pass for a correct one.
        EXPECT_EQ(int(App().GetProfileInt(c.section, c.entry, -9999)), c.loaded) << c.entry << " = " << c.stored;
    }
    EXPECT_EQ(App().m_nPacketLength, 14);
    EXPECT_EQ(App().m_nBaudRate, 115200);

    // A number kept as text is not an integer setting.
    SetStored(App(), "Connection", "Timeout", "500");
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_nTimeout, 200);
    // The load has replaced the text with the default number. The fallback -1 differs from 200, so
    // an entry that cannot be read as an integer does not pass.
    EXPECT_EQ(int(App().GetProfileInt("Connection", "Timeout", -1)), 200);
}

TEST_F(VamberAppTest, CalibrationDatesInTheFutureAreNoDates)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Two whole days ahead leaves a wide margin, so the time the test takes cannot turn the date
    // into a past one.
    const double future = now.m_dt + 2.0;
    const double past = now.m_dt - 30.5;
    CString futureText, pastText;
    // Uses the 15 significant digits that the store itself uses for dates.
    futureText.Format("%.15g", DoubleFromDate(future));
    pastText.Format("%.15g", DoubleFromDate(past));

    // All the dates get the same future text, so a different outcome comes from the setting's own
    // rule and not from the value. The O2Head date has an entry name of its own and is planted
    // separately.
    for (const char* section : {"Test options\\Calibration - Spirometr", "Test options\\Calibration - Gas",
                                "Test options\\Stabilisation", "Weather conditions"})
        SetStored(App(), section, "Date", futureText);
    SetStored(App(), "Test options\\Stabilisation", CVamberApp::StabilO2HeadDateEntry, futureText);
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_dateCalibSpiro.GetStatus(), COleDateTime::null);
    EXPECT_EQ(App().m_dateCalibGas.GetStatus(), COleDateTime::null);
    EXPECT_EQ(App().m_dateStabilO2Calib.GetStatus(), COleDateTime::null);
    EXPECT_EQ(App().m_dateStabilO2HeadCalib.GetStatus(), COleDateTime::null);
    EXPECT_EQ(App().GetProfileString("Test options\\Calibration - Gas", "Date"), "0");
    // The ambient conditions' date has no upper bound.
    EXPECT_EQ(App().m_dateAmbient.GetStatus(), COleDateTime::valid);
    // Fifteen digits leave an error below 1e-10 day at today's day numbers, so 1e-9, about 86
    // microseconds, is enough tolerance.
    EXPECT_NEAR(App().m_dateAmbient.m_dt, future, 1e-9);

    SetStored(App(), "Test options\\Calibration - Gas", "Date", pastText);
    // A finite number, but far outside what a COleDateTime can express, so even the date without
    // an upper bound must load as null.
    SetStored(App(), "Weather conditions", "Date", "1e300");
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_dateCalibGas.GetStatus(), COleDateTime::valid);
    EXPECT_NEAR(App().m_dateCalibGas.m_dt, past, 1e-9);
    EXPECT_EQ(App().m_dateAmbient.GetStatus(), COleDateTime::null);

    // A date before 1899-12-30 lies on the continuous axis: -1.25 there is -0.75 in the store.
    COleDateTime early(1899, 12, 29, 6, 0, 0);
    // An OLE date keeps the whole day and the time of day apart: day -1 with 0.25 for 06:00 is
    // written -1.25. Measured as elapsed time, that moment is 0.75 day before day 0, hence the
    // stored "-0.75". Storing and loading must undo each other exactly.
    ASSERT_EQ(early.m_dt, -1.25);
    App().m_dateCalibSpiro = early;
    App().SerialSettings(FALSE);
    EXPECT_EQ(App().GetProfileString("Test options\\Calibration - Spirometr", "Date"), "-0.75");
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_dateCalibSpiro, early);
}

TEST_F(VamberAppTest, TheTwoStabilisationDatesAreKeptApart)
{
    // An installation that kept both sensors' dates in the section's one "Date".
    SetStored(App(), "Test options\\Stabilisation", "Date", "40000.5");
    App().SerialSettings(TRUE);
    // With no separate entry for the O2Head date, the load takes both dates from "Date". The value
    // 40000.5 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(App().m_dateStabilO2Calib.m_dt, 40000.5);
    EXPECT_EQ(App().m_dateStabilO2HeadCalib.m_dt, 40000.5);

    App().m_dateStabilO2Calib = COleDateTime(2020, 5, 6, 7, 8, 9);
    App().m_dateStabilO2HeadCalib = COleDateTime(2021, 1, 2, 3, 4, 5);
    App().SerialSettings(FALSE);
    // Clears both members so that the values checked below must come from the store and are not
    // left over from the assignments above.
    App().m_dateStabilO2Calib = COleDateTime();
    App().m_dateStabilO2HeadCalib = COleDateTime();
    App().SerialSettings(TRUE);
    EXPECT_EQ(Stamp(App().m_dateStabilO2Calib), Stamp(COleDateTime(2020, 5, 6, 7, 8, 9)));
    EXPECT_EQ(Stamp(App().m_dateStabilO2HeadCalib), Stamp(COleDateTime(2021, 1, 2, 3, 4, 5)));
}

TEST_F(VamberAppTest, TombelSelectionOfATestIsNotStoredOverTheUsersOwn)
{
    // 3 + 129 gives 132 characters, the same length as the default's 8 + 124.
    const CString own = CString('1', 3) + CString('0', 129);
    SetStored(App(), "Settings", "TombelParams", own);
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_strTombelParamsOwn, own);

    // A loaded test file brings its own selection; the storing callers put the user's back first.
    App().m_strTombelParams = CString('0', 131) + "1";
    // A store writes m_strTombelParams, not the own copy, so without this line the test file's
    // selection would replace the user's setting.
    App().m_strTombelParams = App().m_strTombelParamsOwn;
    App().SerialSettings(FALSE);
    EXPECT_EQ(App().GetProfileString("Settings", "TombelParams"), own);
    // A store keeps the own copy as it is; only a load takes it from the setting.
    App().m_strTombelParamsOwn = "x";
    App().SerialSettings(FALSE);
    EXPECT_EQ(App().m_strTombelParamsOwn, "x");
}

TEST_F(VamberAppTest, DoublesUseThePointWhateverTheUsersLocale)
{
    TempDir localeDir;
    // Builds the locale in a private directory, so the test does not depend on what the machine
    // has installed. The skip comes before any change to the environment, leaving nothing to
    // restore.
    if (!RunProgram({"localedef", "-i", "pl_PL", "-f", "UTF-8", localeDir.file("pl_PL.UTF-8")}))
        GTEST_SKIP() << "localedef cannot build the Polish locale on this machine";
    // Both variables must be set before setlocale, which reads the locale's name from LC_ALL and
    // looks for its files under LOCPATH.
    setenv("LOCPATH", localeDir.path().c_str(), 1);
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
    // The program's start takes the user's locale from the environment.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    // Without a decimal comma in force, the rest of the test would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    App().m_dVolumePump = 2.75;
    App().m_dFlowThreshold = 0.0125;
    App().m_dGasO2Model = 1.0 / 3.0 + 14.0;
    App().SerialSettings(FALSE);
    const CString pump = App().GetProfileString("Test options\\Calibration - Spirometr", "Volume Pump");
    const CString flow = App().GetProfileString("Settings\\Advanced", "Flow Treshold - m_dFlowThreshold");
    const CString model = App().GetProfileString("Test options\\Calibration - Gas", "Gas O2 Model");
    // The load runs under the comma locale too. A parser that followed the locale would stop at
    // the point and read "2.75" as 2.
    App().SerialSettings(TRUE);
    const double loadedPump = App().m_dVolumePump;
    const double loadedModel = App().m_dGasO2Model;

    // The results were copied to locals so that the process is back in the "C" locale before they
    // are checked, and tests that run later are not affected.
    std::setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    EXPECT_EQ(pump, "2.75");
    EXPECT_EQ(flow, "0.0125");
    EXPECT_EQ(model, "14.3333333333333"); // 15 significant digits
    EXPECT_EQ(loadedPump, 2.75);
    // The 1/3 is cut after 13 decimals in the store, so the loaded number differs from the one
    // that was set and is compared with the shortened value.
    EXPECT_NEAR(loadedModel, 14.3333333333333, 1e-13);
}

namespace {

// Non-default values of settings of every kind and section, set by one process and checked by a
// fresh one.
struct RoundTrip {
    // Set and Check are a pair: a member added here proves nothing until Check reads it too. The
    // values must also be ones the load accepts, or it would replace them with defaults.
    static void Set(CVamberApp& app)
    {
        app.m_dateAmbient = COleDateTime(2024, 2, 29, 13, 14, 15);
        app.m_nTemperature = -12;
        app.m_dVolumeCoefEx = 1.0375;
        app.m_dateCalibGas = COleDateTime(2023, 12, 31, 23, 59, 59);
        app.m_strStartedTestFile = "c:\\kelm\\Test results\\Kowalski Jan, 1960-01-02\\Vamber\\a.vmr";
        app.m_nContinueTest = 1;
        app.m_dStabilO2Divider = -7.5;
        app.m_dateStabilO2HeadCalib = COleDateTime(2022, 6, 1, 0, 0, 0);
        app.m_strCOCtrlGasSensor = "12 13 64";
        app.m_nBaudRate = 9600;
        app.m_nErgometrDevTimeout = 1999;
        app.m_nSourceHr = 6;
        // The line breaks inside this value must come through the store as they are.
        app.m_strParamsConfig = "VO2\n1\nHR\n0";
        app.m_strTombelParams = CString('1', 132);
        app.m_nLoadSource = 0x7FFFFFFF;
        app.m_dIdleTimeHr = 99999.5;
        app.m_dB_FetCO2 = -9.75;
        // Single bytes above 0x7F, which must come back unchanged and not converted to another
        // encoding.
        app.m_strInstName2 = "Szpital \xB3\xF3\xBF"; // Windows-1250 letters
        app.m_nPrintConfiguration = 0x10000000;
    }
    static void Check(const CVamberApp& app)
    {
        EXPECT_EQ(Stamp(app.m_dateAmbient), Stamp(COleDateTime(2024, 2, 29, 13, 14, 15)));
        EXPECT_EQ(app.m_nTemperature, -12);
        EXPECT_EQ(app.m_dVolumeCoefEx, 1.0375);
        EXPECT_EQ(Stamp(app.m_dateCalibGas), Stamp(COleDateTime(2023, 12, 31, 23, 59, 59)));
        EXPECT_EQ(app.m_strStartedTestFile, "c:\\kelm\\Test results\\Kowalski Jan, 1960-01-02\\Vamber\\a.vmr");
        EXPECT_EQ(app.m_nContinueTest, 1);
        // Follows from the two members above: a started test file is named and the continue flag
        // is 1.
        EXPECT_TRUE(app.HasPendingFieldTest());
        EXPECT_EQ(app.m_dStabilO2Divider, -7.5);
        EXPECT_EQ(Stamp(app.m_dateStabilO2HeadCalib), Stamp(COleDateTime(2022, 6, 1, 0, 0, 0)));
        // Set leaves this date alone, so it must stay null although the O2Head date beside it was
        // stored.
        EXPECT_EQ(app.m_dateStabilO2Calib.GetStatus(), COleDateTime::null);
        EXPECT_EQ(app.m_strCOCtrlGasSensor, "12 13 64");
        EXPECT_EQ(app.m_nBaudRate, 9600);
        EXPECT_EQ(app.m_nErgometrDevTimeout, 1999);
        EXPECT_EQ(app.m_nSourceHr, 6);
        EXPECT_EQ(app.m_strParamsConfig, "VO2\n1\nHR\n0");
        EXPECT_EQ(app.m_strTombelParams, CString('1', 132));
        // Set changes just the working selection; the own copy gets this value from the load in
        // the fresh process.
        EXPECT_EQ(app.m_strTombelParamsOwn, CString('1', 132));
        EXPECT_EQ(app.m_nLoadSource, 0x7FFFFFFF);
        EXPECT_EQ(app.m_dIdleTimeHr, 99999.5);
        EXPECT_EQ(app.m_dB_FetCO2, -9.75);
        EXPECT_EQ(app.m_strInstName2, "Szpital \xB3\xF3\xBF");
        EXPECT_EQ(app.m_nPrintConfiguration, 0x10000000);
    }
};

// Serves as a switch and as data: its presence registers the child test and its value is the path
// of the store. It is read during static initialisation, before main, so it must already be in the
// environment when the process starts.
constexpr const char* kParentStoreVariable = "VAMBER_TEST_PARENT_SETTINGS";

// The fresh process of the test below: it loads the store the parent wrote and checks every
// value, then leaves a mark beside the store so that the parent knows the check ran.
class LoadsWhatTheParentStored : public testing::Test {
public:
    // The class derives from testing::Test directly, so the set-up of VamberAppTest does not run
    // here and the parent's store is used as it was left.
    void TestBody() override
    {
        // getenv cannot return null here, because the test is registered just when the variable is
        // set.
        const std::string store = std::getenv(kParentStoreVariable);
        // The path is set and Registry::Close called before the app exists, so that its load reads
        // the parent's file.
        setenv("VAMBER_SETTINGS", store.c_str(), 1);
        Registry::Close();
        CVamberApp app;
        app.SetRegistryKey("Kelm");
        app.SerialSettings(TRUE);
        RoundTrip::Check(app);
        // Written even when a check has failed, since EXPECT does not stop the test. The mark says
        // that the checks ran; the exit status says whether they passed.
        std::ofstream(store + ".checked") << "checked\n";
    }
};

// Registered only in that fresh process (its environment names the store), so that no test run
// shows it as a skipped test.
const bool kChildRegistered = std::getenv(kParentStoreVariable) &&
                              (testing::RegisterTest("VamberSettingsChild", "LoadsWhatTheParentStored", nullptr,
                                                     nullptr, __FILE__, __LINE__,
                                                     []() -> testing::Test* { return new LoadsWhatTheParentStored; }),
                               true);

} // namespace

TEST_F(VamberAppTest, NonDefaultValuesSurviveAFreshProcess)
{
    // Gives the settings that Set does not touch their defaults first; without it the strings
    // among them would be stored empty.
    App().SerialSettings(TRUE);
    RoundTrip::Set(App());
    App().SerialSettings(FALSE);
    // The parent lets go of the store before the second process opens the same file.
    Registry::Close();

    char self[4096];
    // readlink adds no terminating null, so one byte is held back and the end is written by hand
    // at position n.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    const std::string store = m_dir.file("settings.db");
    setenv(kParentStoreVariable, store.c_str(), 1);
    // The filter limits the second process to the child test, so it does not run this test again
    // and start further processes.
    const bool ok = RunProgram({self, "--gtest_filter=VamberSettingsChild.LoadsWhatTheParentStored"});
    unsetenv(kParentStoreVariable);
    EXPECT_TRUE(ok) << "the fresh process did not load the values stored here";
    // By default googletest reports success when a filter matches no test, so a good exit status
    // alone would hide a child test that was renamed or not registered.
    EXPECT_TRUE(std::filesystem::exists(store + ".checked")) << "the fresh process did not run its check";
}
