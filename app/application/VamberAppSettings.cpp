// CVamberApp::SerialSettings: every setting of the program in one list of calls that serves both
// directions, so that names, defaults and ranges are fixed in one place. The value names are
// stored formats shared with earlier installations: they stay byte for byte as they are, their
// misspellings and double blanks included.
#include "application/VamberApp.h"
#include "core/SettingsStore.h"

#include "utilities/Dates.h"
#include "utilities/Profile.h"

#include "../../resources/Vamber/resource.h"

#include <algorithm>
#include <cstring>

namespace {

// The valid range of dates, on the continuous day axis (100-01-01 .. 9999-12-31 23:59:59).
constexpr double kFirstDate = -657434.0;
constexpr double kLastDate = 2958465.0 + 86399.0 / 86400.0;

// The calls of one section, in either direction.
class CProfileSection {
public:
    CProfileSection(BOOL load, const char* name) : m_load(load), m_name(name) {}

    void Int(const char* entry, std::atomic<int>& value, int def, int min, int max) const
    {
        int v = value;
        SerialProfileInt(m_load, m_name, entry, v, def, min, max, false);
        value = v;
    }

    void Dbl(const char* entry, std::atomic<double>& value, double def, double min, double max) const
    {
        double v = value;
        SerialProfileDbl(m_load, m_name, entry, v, def, min, max, false);
        value = v;
    }

    // A value that divides: 0 would turn every reading into an infinity, so it counts as out of
    // range although the range holds it.
    void Divisor(const char* entry, std::atomic<double>& value, double def, double min, double max) const
    {
        double v = value;
        SerialProfileDbl(m_load, m_name, entry, v, def, min, max, false);
        if (v == 0.0) {
            v = def;
            SerialProfileDbl(FALSE, m_name, entry, v, def, min, max, false);
        }
        value = v;
    }

    // The maximum length never lies below the default's own length: a shorter one would reset the
    // user's choice to the default at every start.
    void Str(const char* entry, CString& value, const char* def, int maxLen) const
    {
        SerialProfileStr(m_load, m_name, entry, value, def, std::max(maxLen, int(std::strlen(def))));
    }

    // A date as its day number, 0 meaning none; a loaded date after 'latest' (or unusable) is none.
    // A date that is not valid is stored as none.
    void Date(const char* entry, COleDateTime& value, double latest) const
    {
        COleDateTime date = value.GetStatus() == COleDateTime::valid ? value : COleDateTime();
        SerialProfileDat(m_load, m_name, entry, date, 0.0, kFirstDate, latest, false);
        if (m_load)
            value = date;
    }

    BOOL Loading() const { return m_load; }
    const char* Name() const { return m_name; }

private:
    BOOL m_load;
    const char* m_name;
};

// No parameter chosen: one '0' for each of the first 33 parameters of the catalogue.
constexpr const char* kNoParams = "000000000000000000000000000000000";
// The first eight ECG positions chosen.
constexpr const char* kDefaultTombelParams =
    "11111111"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

CString DefaultPathName()
{
    CString path;
    if (!path.LoadString(IDS_TEST_RESULTS_PATH))
        path = "c:\\kelm\\Test results\\";
    return path;
}

} // namespace

void CVamberApp::SerialSettings(BOOL bLoad)
{
    // One transaction for the few hundred reads and write-backs below.
    const CSettingsStore::Batch batch;

    // Tells the maker's spirometry program that we want its parameters; written, never read.
    int wantExported = 1;
    SerialCommonInt(FALSE, CS_EXPORT_PARAMS, wantExported, 1, 0, 1, true);

    // Calibrations cannot have happened later than now; the ambient conditions' date has no such
    // bound (the user confirms them, whatever the clock of the moment says).
    // The store keeps a day number to 15 digits: a date saved in this very second may read back a
    // hair after it, and must not be lost (a calibration saved just before a test starts).
    const double now = DoubleFromDate(COleDateTime::GetCurrentTime().m_dt) + 1.0 / 86400.0;

    const CProfileSection weather(bLoad, VamberSection::Weather);
    weather.Date("Date", m_dateAmbient, kLastDate);
    weather.Int("Temperature", m_nTemperature, 20, -40, 40);
    weather.Int("Pressure", m_nPressure, 987, 900, 1100);
    weather.Int("Humidity", m_nHumidity, 60, 20, 100);
    weather.Int("Config", m_nAmbientConfig, 0, 0, 3);
    weather.Int("COM", m_nAmbientCom, 1, 1, 100);

    const CProfileSection spiro(bLoad, VamberSection::CalibSpiro);
    spiro.Int("Calm Breath Count", m_nCalmBreathCount, 15, 10, 20);
    spiro.Int("Calm Breath Unevenness", m_nCalmBreathUnevenness, 1, 1, 5);
    spiro.Dbl("Volume Pump", m_dVolumePump, 3.0, 1.0, 5.0);
    spiro.Dbl("Volume Correction Coef Ex", m_dVolumeCoefEx, 0.0, 0.8, 1.2);
    spiro.Dbl("Volume Correction Coef In", m_dVolumeCoefIn, 0.0, 0.8, 1.2);
    spiro.Int("Ambient Pressure Calib Spiro", m_nPressureCalibSpiro, 987, 900, 1100);
    spiro.Date("Date", m_dateCalibSpiro, now);

    const CProfileSection gas(bLoad, VamberSection::CalibGas);
    gas.Dbl("Gas O2 Model", m_dGasO2Model, 15.0, 10.0, 21.0);
    gas.Dbl("Gas CO2 Model", m_dGasCO2Model, 5.0, 3.0, 8.0);
    gas.Dbl("Gas O2 Coef", m_dGasO2Coef, 0.0, 0.8, 1.2);
    gas.Dbl("Gas CO2 Coef", m_dGasCO2Coef, 0.0, 0.8, 1.2);
    gas.Int("Ambient Pressure Calib Gases", m_nPressureCalibGas, 987, 900, 1100);
    gas.Date("Date", m_dateCalibGas, now);

    const CProfileSection field(bLoad, VamberSection::FieldTest);
    field.Str("Started test file", m_strStartedTestFile, "", 250);
    field.Int("Continue test", m_nContinueTest, 0, 0, 1);
    field.Int("FieldTestFlashRecord", m_nFieldTestFlashRecord, 0, 0, 9);

    const CProfileSection stabil(bLoad, VamberSection::Stabilisation);
    stabil.Int("Stabilisation Method", m_nStabilMethod, 0, 0, 1);
    stabil.Dbl("Stabil O2 Concentration", m_dStabilO2Concentration, 50.0, 21.0, 100.0);
    stabil.Dbl("Stabil Air Temperature", m_dStabilAirTemperature, 20.0, 20.0, 25.0);
    stabil.Dbl("Stabil Air Humid", m_dStabilAirHumid, 45.0, 0.0, 100.0);
    stabil.Dbl("Stabil O2 Flow", m_dStabilO2Flow, 1.0, 1.0, 100.0);
    stabil.Dbl("Stabil Air Flow", m_dStabilAirFlow, 1.0, 1.0, 100.0);
    stabil.Dbl("Stabil Prepare Volume", m_dStabilPrepareVolume, 50.0, 10.0, 100.0);
    stabil.Int("Stabil Read Port Nr", m_nStabilReadPort, 3, 0, 10);
    stabil.Int("Stabil Ctrl Port Nr", m_nStabilCtrlPort, 4, 0, 10);
    stabil.Dbl("Stabil O2 Coef", m_dStabilO2Coef, 1.0, 0.8, 1.2);
    stabil.Dbl("Stabil O2 Model", m_dStabilO2Model, 50.0, 21.0, 100.0);
    stabil.Date("Date", m_dateStabilO2Calib, now);
    stabil.Dbl("Stabil O2 Calib Press", m_dStabilO2CalibPress, 987.0, 900.0, 1100.0);
    stabil.Divisor("Stabil O2 Divider", m_dStabilO2Divider, 1.0, -100.0, 100.0);
    stabil.Dbl("Stabil O2Head  Coef", m_dStabilO2HeadCoef, 0.0, 0.8, 1.2);
    stabil.Dbl("Stabil O2Head  Model Conc", m_dStabilO2HeadModelConc, 50.0, 21.0, 100.0);
    stabil.Dbl("Stabil O2Head Calib Press", m_dStabilO2HeadCalibPress, 987.0, 900.0, 1100.0);
    // Older installations wrote both sensors' dates under the one value "Date" (the head sensor's
    // last); the head sensor's date has its own value now, which starts from that shared one.
    if (bLoad && GetProfileString(stabil.Name(), StabilO2HeadDateEntry).IsEmpty())
        WriteProfileString(stabil.Name(), StabilO2HeadDateEntry, GetProfileString(stabil.Name(), "Date"));
    stabil.Date(StabilO2HeadDateEntry, m_dateStabilO2HeadCalib, now);
    stabil.Dbl("Stabil O2 Gas Contretation", m_dStabilO2GasConcentration, 100.0, 21.0, 100.0);
    stabil.Int("Heater Prepare Time", m_nHeaterPrepareTime, 20, 0, 1000);
    stabil.Dbl("StabilTVMltplr", m_dStabilTVMultiplier, 1.0, 0.0, 1000000.0);

    const CProfileSection co(bLoad, VamberSection::CardiacOutput);
    co.Dbl("CO CO2 Flow", m_dCOCO2Flow, 1.0, 1.0, 100.0);
    co.Dbl("CO Air Flow", m_dCOAirFlow, 1.0, 1.0, 100.0);
    co.Dbl("CO Prepare Volume", m_dCOPrepareVolume, 50.0, 1.0, 100.0);
    co.Int("CO Read Port Nr", m_nCOReadPort, 3, 0, 10);
    co.Int("CO Ctrl Port Nr", m_nCOCtrlPort, 4, 0, 10);
    co.Dbl("CO Bottle Conc", m_dCOBottleConc, 100.0, 1.0, 100.0);
    co.Dbl("CO Mixture Conc", m_dCOMixtureConc, 50.0, 1.0, 100.0);
    co.Int("CO RB Mode Max Breaths", m_nCORBMaxBreaths, 20, 1, 1000);
    co.Int("CO RB Mode Max Unevenness", m_nCORBMaxUnevenness, 10, 1, 50);
    co.Int("CO with EKG", m_nCOWithEkg, 0, 0, 1);
    co.Str("Ctrl1 - CO2 Valve", m_strCOCtrlCO2Valve, "", 250);
    co.Str("Ctrl2 - Air Valve", m_strCOCtrlAirValve, "", 250);
    co.Str("Ctrl3 - Vacuum Pump", m_strCOCtrlVacuumPump, "", 250);
    co.Str("Ctrl4 - Gas Sensor", m_strCOCtrlGasSensor, "", 250);
    co.Int("GasCOCountIdleTime", m_nGasCOCountIdleTime, 0, 0, 1000);

    const CProfileSection connection(bLoad, VamberSection::Connection);
    connection.Int("ConnectionType", m_nConnectionType, 0, 0, 1);
    connection.Int("COM", m_nCom, 1, 1, 100);
    connection.Int("CtrlCOM", m_nCtrlCom, 2, 0, 100);
    connection.Int("BaudRate", m_nBaudRate, 4800, 100, 115200);
    connection.Int("Timeout", m_nTimeout, 200, 1, 2000);
    connection.Int("PacketLength", m_nPacketLength, 14, 7, 14);
    connection.Int("m_bVamber_M_ExtPacket", m_bVamber_M_ExtPacket, 0, 0, 1);
    connection.Int("ZeroSpiroTime", m_nZeroSpiroTime, 1000, 10, 15000);
    connection.Int("ZeroGasTime", m_nZeroGasTime, 39000, 1000, 90000);
    connection.Int("StillnessLimit", m_nStillnessLimit, 30000, 1000, 120000);
    connection.Int("ReadAddTempHumid", m_nReadAddTempHumid, 0, 0, 1);
    connection.Int("CommKindAddTempHumid", m_nCommKindAddTempHumid, 0, 0, 1);
    connection.Int("PortNrAddTempHumid", m_nPortNrAddTempHumid, 1, 1, 100);
    connection.Int("BP_Device_Port", m_nBPDevicePort, 2, 0, 100);

    const CProfileSection effort(bLoad, VamberSection::EffortDev);
    effort.Int("ErgometerType", m_nErgometerType, 0, 0, 1);
    effort.Int("ErgometrTypeDriver", m_nErgometerTypeDriver, 0, 0, 100);
    effort.Int("COM", m_nEffortDevCom, 1, 1, 100);
    effort.Int("Timeout", m_nEffortDevTimeout, 200, 1, 2000);

    const CProfileSection ergometr(bLoad, VamberSection::ErgometrDev);
    ergometr.Int("COM", m_nErgometrDevCom, 1, 1, 100);
    ergometr.Int("Timeout", m_nErgometrDevTimeout, 200, 1, 2000);

    const CProfileSection sourceHr(bLoad, VamberSection::SourceHr);
    sourceHr.Int("SourceHr", m_nSourceHr, 0, 0, 6);
    sourceHr.Int("SourceHrMonark829", m_nSourceHrMonark829, 0, 0, 2);

    const CProfileSection settings(bLoad, VamberSection::Settings);
    settings.Int("UILanguage", m_nUILanguage, 2, 0, 3);
    settings.Int("DocViewChartCount", m_nDocViewChartCount, 3, 2, 4);
    settings.Int("DocViewChartOnLineCount", m_nDocViewChartOnLineCount, 0, 0, 4);
    settings.Int("DocViewChartCnfg", m_nDocViewChartCnfg, 3, 3, 15);
    settings.Int("DocViewChartKindCnfg", m_nDocViewChartKindCnfg, 0, 0, 255);
    settings.Int("DocViewTableHight", m_nDocViewTableHight, 20, 0, 100);
    settings.Int("TestViewStep", m_nTestViewStep, 15, 0, 300);
    settings.Int("TablePredicts", m_nTablePredicts, 0, 0, 1);
    settings.Dbl("Scroll Range [sek.]", m_dScrollRange, 60.0, 10.0, 600.0);
    settings.Str("ViewableParamsStr", m_strViewableParams, kNoParams, 128);
    settings.Str("ParamsConfigStr", m_strParamsConfig, "", 4096);
    settings.Str("PopupParamStr", m_strPopupParams, kNoParams, 128);
    settings.Str("View AT3 Configuration", m_strViewAT3Config, "1000000000000000000000", 19);
    settings.Str("TombelParams", m_strTombelParams, kDefaultTombelParams, ECG_CODE_COUNT);
    if (bLoad)
        m_strTombelParamsOwn = m_strTombelParams;
    settings.Int("LoadSource", m_nLoadSource, 0xFFFFFF, 0, 0x7FFFFFFF);
    settings.Str("PathName", m_strPathName, DefaultPathName(), 128);
    // An ECG session's mode 0 is never stored, and a load leaves it in force until the session ends.
    std::atomic<int> cooperationMode{ConfiguredCooperationMode()};
    settings.Int("ErgometrCooperationMode", cooperationMode, 0, 0, 3);
    if (bLoad)
        SetConfiguredCooperationMode(cooperationMode.load());
    // A bridge's choice holds for its test only: the user's own load type is what is stored.
    std::atomic<int> loadType{m_bPeerLoadType && !bLoad ? m_nLoadTypeOwn : m_nLoadType.load()};
    settings.Int("LoadType", loadType, 0, 0, 1);
    if (bLoad) {
        m_nLoadType = loadType.load();
        m_bPeerLoadType = false;
    }
    settings.Int("WayOfTreadMillWatt", m_nWayOfTreadMillWatt, 0, 0, 2);
    settings.Int("ReadSpO2", m_nReadSpO2, 0, 0, 1);
    settings.Int("MinPhsTimeEnergy", m_nMinPhsTimeEnergy, 3, 3, 99);
    settings.Int("BMRAuthor", m_nBMRAuthor, 1, 1, 3);
    settings.Int("ReadBloodPress", m_nReadBloodPress, 0, 0, 1);
    settings.Int("ReadBP_Every_Phase", m_nReadBPEveryPhase, 0, 0, 1);
    settings.Int("BP_Measure_Freq", m_nBPMeasureFreq, 1, 1, 100);
    settings.Int("SmartSoftEKG Cooperation", m_nSmartSoftEkgCooperation, 0, 0, 1);
    settings.Int("ReadVentraInternal", m_nReadVentraInternal, 1, 0, 1);
    settings.Int("ReadBVParams", m_nReadBVParams, 0, 0, 1);
    settings.Int("ShowFinishTestReason", m_nShowFinishTestReason, 0, 0, 1);
    settings.Int("ShowSPB_DPB_Borg_OnPhaseChange", m_nShowSPBDPBBorgOnPhaseChange, 0, 0, 1);

    const CProfileSection advanced(bLoad, VamberSection::Advanced);
    advanced.Int("MASampleSize", m_nMASampleSize, 12, 1, 32);
    advanced.Divisor("GasO2Divider", m_dGasO2Divider, 1.0, -300.0, 300.0);
    advanced.Divisor("GasRiseO2Divider", m_dGasRiseO2Divider, 1.0, -300.0, 300.0);
    advanced.Divisor("GasCO2Divider", m_dGasCO2Divider, 1.0, -300.0, 300.0);
    advanced.Int("Aplication Type", m_nAplicationType, 0, 0, 32);
    advanced.Int("Valve System", m_nValveSystem, 0, 0, 1);
    advanced.Int("Count calorymetry", m_nCountCalorymetry, 1, 0, 1);
    advanced.Int("Indirect calorymetry", m_nIndirectCalorymetry, 1, 0, 1);
    advanced.Int("Radio System", m_nRadioSystem, 0, 0, 1);
    advanced.Int("Service", m_nService, 0, 0, 1);
    advanced.Int("TestTempFile", m_nTestTempFile, 0, 0, 1);
    advanced.Int("ATPS_BTPS_Correction", m_nATPSBTPSCorrection, 1, 0, 1);
    advanced.Dbl("A_FeO2", m_dA_FeO2, 0.0, -10.0, 10.0);
    advanced.Dbl("B_FeO2", m_dB_FeO2, 1.0, -10.0, 10.0);
    advanced.Dbl("A_FeCO2", m_dA_FeCO2, 0.0, -10.0, 10.0);
    advanced.Dbl("B_FeCO2", m_dB_FeCO2, 1.0, -10.0, 10.0);
    advanced.Dbl("A_FetO2", m_dA_FetO2, 0.0, -10.0, 10.0);
    advanced.Dbl("B_FetO2", m_dB_FetO2, 1.0, -10.0, 10.0);
    advanced.Dbl("A_FetCO2", m_dA_FetCO2, 0.0, -10.0, 10.0);
    advanced.Dbl("B_FetCO2", m_dB_FetCO2, 1.0, -10.0, 10.0);
    advanced.Dbl("Time_Balance_Volume", m_dTimeBalanceVolume, 120.0, -100.0, 10000.0);
    advanced.Dbl("IdleTimeHr", m_dIdleTimeHr, 10000.0, 1000.0, 100000.0);
    advanced.Dbl("IdleTimeSpO2", m_dIdleTimeSpO2, 1000.0, 1000.0, 100000.0);
    advanced.Int("GasCountIdleTime", m_nGasCountIdleTime, 0, 0, 1000);
    advanced.Int("EnableSkipVentil", m_nEnableSkipVentil, 0, 0, 1);
    advanced.Int("Auto Stop After Phases", m_nAutoStopAfterPhases, 0, 0, 1);
    advanced.Dbl("T2000_Speed_Mltplr", m_dT2000SpeedMltplr, 1.0, 0.0, 1000000.0);
    advanced.Dbl("T2000_Slope_Mltplr", m_dT2000SlopeMltplr, 1.0, 0.0, 1000000.0);
    advanced.Int("Wessant Special Version Stabilisation", m_nWessantStabilisation, 0, 0, 1);
    advanced.Dbl("Flow Treshold - m_dFlowThreshold", m_dFlowThreshold, 0.015, 0.0, 1.0);
    advanced.Dbl("Volume Treshold - m_dVolumeThreshold", m_dVolumeThreshold, 0.05, 0.0, 1.0);
    advanced.Int("PowerOnSensors", m_nPowerOnSensors, 1, 0, 1);

    const CProfileSection print(bLoad, VamberSection::PrintConfig);
    print.Str("Inst name 1", m_strInstName1, "", 60);
    print.Str("Inst name 2", m_strInstName2, "", 60);
    print.Int("Print color", m_nPrintColor, 0, 0, 1);
    print.Int("Charts per Page", m_nChartsPerPage, 2, 1, 4);
    print.Int("Print Configuration", m_nPrintConfiguration, 1, 1, 0x10000000);
    print.Str("9 Plot AT Raport Configuration", m_str9PlotATConfig, "11111111100000000000", 19);
    print.Str("Extra Plot AT Raport Configuration", m_strExtraPlotATConfig, "11000000000000000000", 19);
}
