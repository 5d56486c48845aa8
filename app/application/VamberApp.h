// CVamberApp: Vamber's single application object. It holds every setting of the program as a
// member (loaded and stored by SerialSettings), the current patient, the state word that the test
// documents set, the live values that the interface thread receives and the acquisition thread
// reads, and the small helpers around them. Every other part of the program reads these members
// directly, through theApp() (or VamberGetApp() where no application object may exist).
//
// The class lies at the bottom of the program's layers (docs/architecture.md) with its state, its
// settings (VamberAppSettings.cpp) and its helpers (VamberApp.cpp). Its start, its commands, the
// command-line export and its links to other programs make frames and open the shell's dialogs, so
// they are defined with the shell (shell/VamberAppStart.cpp, VamberAppCommands.cpp,
// VamberAppExport.cpp, VamberAppLinks.cpp).
//
// Threads: everything here belongs to the interface thread except
//  - the state word, the flags and all integer and double settings, which are atomic: worker
//    threads read them while an option sheet or a load may change them, and must see each value
//    whole;
//  - the live values (heart rate, SpO2, their ticks, the imported ECG values), which both threads
//    read and write only while holding m_csShared, the system's shared lock (it also guards the
//    documents' run flags and breath maps). Hold it just for the access, never while waiting for a
//    device or for the other thread.
#pragma once

#include "core/Array.h"
#include "core/DateTime.h"
#include "core/String.h"
#include "core/Sync.h"
#include "framework/KelmApp.h"
#include "application/KestrowWatch.h"
#include "application/KnownPeers.h"

#include <atomic>
#include <memory>

class CBrevanLink;
class CDocTemplate;
class CDocTorviTest;
class CDocument;
class CMainFrame;
class CPatientData;
class CServerApp;
class CTestData;
class CVamberDoc;

// Bits of CVamberApp::m_nState. The documents set and clear them; the shell only reads them.
enum : int {
    VS_NEW_TEST = 0x1,          // a new test document is open (set with VS_TEST_OPEN)
    VS_ACQUISITION = 0x2,       // an acquisition runs
    VS_CONTROL_PHASE = 0x4,     // the control phase of an exercise test runs (until "Test Start")
    VS_TEST_OPEN = 0x8,         // a test document is open
    VS_RESULTS = 0x20,          // results are available and no longer recorded live
    VS_FIELD_TEST = 0x80,       // a field test runs on the measuring unit
    VS_FIELD_TAKE_BACK = 0x100, // the field test's record is being taken back
    VS_FIELD_REOPENED = 0x200,  // the field test was reopened at start-up (with VS_FIELD_TEST)
    VS_BIG_ACQUISITION = 0x400, // a big-ergometer test acquires
};

// Test kinds, in the order of the document templates; a test file's key selects its template.
enum : int {
    TEST_KIND_ONLINE = 0,
    TEST_KIND_OFFLINE,
    TEST_KIND_CALIB_SPIRO,
    TEST_KIND_CALIB_GAS,
    TEST_KIND_BIG,
    TEST_KIND_CALIB_GAS_BIG,
    TEST_KIND_FROM_DEVICE,
    TEST_KIND_STABIL_O2_AIR,
    TEST_KIND_CARDIAC_OUTPUT,
    TEST_KIND_COUNT
};
extern const char* const g_apszTestKindKeys[TEST_KIND_COUNT];

// The user level of service work (m_nUserLevel).
inline constexpr int USER_LEVEL_SERVICE = 10;

// ECG selection: 11 wave rows by 12 leads.
inline constexpr int ECG_WAVE_COUNT = 11;
inline constexpr int ECG_LEAD_COUNT = 12;
inline constexpr int ECG_CODE_COUNT = ECG_WAVE_COUNT * ECG_LEAD_COUNT; // 132
// m_adEcgImport: element 0 the Tombel bridge's heart rate, elements 1..16 the values of the
// bridges' codes 8..23.
inline constexpr int ECG_IMPORT_COUNT = 17;
inline constexpr int ECG_IMPORT_FIRST_CODE = 8;
inline constexpr int ECG_IMPORT_LAST_CODE = 23;

// Registry sections of the settings (below HKEY_CURRENT_USER\Software\Kelm\Vamber).
namespace VamberSection {
inline constexpr const char* Weather = "Weather conditions";
inline constexpr const char* CalibSpiro = "Test options\\Calibration - Spirometr";
inline constexpr const char* CalibGas = "Test options\\Calibration - Gas";
inline constexpr const char* FieldTest = "Test options\\Field Test";
inline constexpr const char* Stabilisation = "Test options\\Stabilisation";
inline constexpr const char* CardiacOutput = "Test options\\Cardiac Output";
inline constexpr const char* Connection = "Connection";
inline constexpr const char* EffortDev = "Connection\\EffortDev";
inline constexpr const char* ErgometrDev = "Connection\\ErgometrDev";
inline constexpr const char* SourceHr = "Connection\\SourceHr";
inline constexpr const char* Settings = "Settings";
inline constexpr const char* Advanced = "Settings\\Advanced";
inline constexpr const char* PrintConfig = "Print Config";
} // namespace VamberSection

class CVamberApp : public CKelmApp {
public:
    CVamberApp();
    ~CVamberApp() override;

    // ---- Start and end (shell/VamberAppStart.cpp) --------------------------------------------
    // Settings, interface language, the nine document templates, the main window, the desktop's
    // file types and the command line: a file to open, an unfinished field test to continue, an
    // export, or a start by the Pelvar bridge. FALSE ends the program.
    BOOL InitInstance() override;
    // Stores every setting and closes the Quenor bridge.
    int ExitInstance() override;
    // The framework's open (command line, recent files, drops): the export's test file when the
    // command line asks for an export, else 'path'; through OpenTestFile.
    CDocument* OpenDocumentFile(LPCTSTR path) override;
    // Opens the test file with the template of its test kind, as a new document with its frame.
    // With the export switch, the first open of the run also writes the export.
    CDocument* OpenTestFile(LPCTSTR path);
    // The template index 0..8 of a test file by its patient's test-kind key; 0 for a file that
    // cannot be read, has no test information or an unknown key.
    int GetTestKindOfFile(LPCTSTR path);
    // The template at 'index' in the order of the test kinds; null outside 0..8.
    CDocTemplate* GetDocTemplate(int index) const;
    // The nine test templates in the order of the test kinds, each with the test window's child
    // frame and base view; nothing when they are there already.
    void AddDocTemplates();
    // Reopens the field test whose file "Started test file" names (state bits 0x280 while it
    // opens) and forgets the pending field test; TRUE when it opened.
    BOOL ContinueFieldTest();
    // The first open exercise-test document over all templates in order; null when none.
    CDocTorviTest* FindTorviTestDoc() const;
    // The start of that test as seconds of the day; 0.0 without one.
    double GetTestTime() const;
    // A start by the Pelvar bridge: the bridge's patient, confirmed in the patient dialog, becomes
    // the current patient and a laboratory test starts for it. Without a valid, confirmed patient
    // nothing starts.
    void StartFromPelvar();
    // The main window; null before it is made.
    CMainFrame* GetMainFrame() const;

    // ---- Command-line export (shell/VamberAppExport.cpp) -----------------------------------------
    // The text export of 'doc' to 'output' as outside programs read it: the columns of
    // "ParamsConfigStr", the rows (with a results table), "END DATA" and the test's conditions.
    // Message 36012 and FALSE when the file cannot be written; nothing is left half-written.
    BOOL WriteCommandLineExport(const CVamberDoc& doc, const CString& output);

    // ---- Links and status (shell/VamberAppLinks.cpp, VamberAppCommands.cpp) -------------------
    // Reads the Pelvar bridge's patient file into 'patient' (the file is deleted once read);
    // message 37703 and FALSE when it is missing or not as the bridge writes it.
    BOOL ImportPelvarPatient(CPatientData& patient);
    // The interface language: 0x15 Polish, 0x09 English, 0x0E Hungarian; 0 (or any other) leaves it.
    void SetUILanguage(WORD primary, WORD sub);
    // Writes the ECG patient file for the current patient (which must exist) and starts Kestrow,
    // which hands it to the ECG system; the file goes when Kestrow has ended. Message 37700 or
    // 37701 and FALSE when either fails.
    BOOL WriteEcgPatientFile();
    // The framework's save prompt for every modified document; FALSE when the user cancelled it,
    // otherwise every document is closed.
    BOOL CloseAllDocumentsChecked();
    // "Select a patient" without a current patient, "Select a test" without a test window, else a
    // blank status line.
    void ShowPatientStatus();
    // m_strStatus := string 'id' (under m_csShared); the main window shows it on command 226.
    void ShowStatusText(UINT id);
    // The main window's message line shows string 'id' at once.
    void SetStatusMessage(UINT id);
    // A main window exists and has an active test window.
    BOOL HasActiveChild() const;
    // A new document of template 'templateIndex' with its frame, then its OnNewTest; the document,
    // or null when none was made.
    CDocument* NewTestDocument(int templateIndex);
    // The ambient conditions before a new test or calibration ('force' FALSE) or from the menu
    // (TRUE): the dialog, unless the last entry is younger than 4 hours and the sensor is not read
    // automatically; on OK the settings are stored and the measuring unit gets them (command 48).
    // FALSE when the user cancelled.
    BOOL CheckAmbientConditions(BOOL force);

    // ---- Settings (VamberAppSettings.cpp) --------------------------------------------------
    // Loads (TRUE) or stores (FALSE) every setting below, section by section in this order. A
    // missing, unparsable, too long or out-of-range value becomes its default; every value is
    // written back either way.
    void SerialSettings(BOOL bLoad);
    // Value name of the breathing-head O2 sensor's calibration date in "Test options\Stabilisation"
    // (older installations kept it in that section's "Date", together with the O2 sensor's date).
    static constexpr const char* StabilO2HeadDateEntry = "O2Head Date";

    // ---- Helpers --------------------------------------------------------------------------
    // Template index 1..8 whose key equals 'key' exactly; 0 for anything else (also "Torvi_Online").
    static int FindTestKind(LPCTSTR key);
    // "Continue test" is 1 and "Started test file" is not empty.
    BOOL HasPendingFieldTest() const;
    // Deletes the current patient, makes 'newPatient' (owned from now on; may be null) current and
    // tells the main window (command 211) so that it renews its title.
    void SetPatient(CPatientData* newPatient);
    // Start of the test in 'testData' as whole seconds of the day; 0.0 without test data or date.
    // (Defined with the test data, in measure/rows/TestData.cpp.)
    // (The documents add the form without an argument, for the first open exercise test.)
    static double GetTestTime(const CTestData* testData);
    // The folder of the patient's tests: "PathName", "Last First[ Code], yyyy-mm-dd\Vamber\", each
    // name part made safe for one folder name. Empty without a patient, without a birth date or when
    // the result would not lie under "PathName".
    CString GetTestFolder(const CPatientData* patient) const;
    // The same for the current patient.
    CString GetTestFolder() const { return GetTestFolder(m_pPatient); }
    // Load in W of a treadmill at 'grade' % and 'speed' km/h for the current patient's weight, by
    // formula 'mode' 0..2 (any other mode, or no patient, gives 0).
    int CalcTreadmillLoad(double grade, double speed, int mode) const;
    static int CalcTreadmillLoad(double grade, double speed, int mode, double weight);
    // Number of chart panes shown: the set bits among bits 0..3 of "DocViewChartCnfg".
    int GetShownChartCount() const;
    // Fills m_waEcgCodes: for wave row w 0..10 and lead l 0..11 the word (l << 8) | w at w * 12 + l.
    void BuildEcgCodes();
    // Rebuilds m_baEcgSelected from "TombelParams": every position whose character is '1'.
    void RebuildEcgSelection();

    // An ECG bridge's recording chose the load type (0 treadmill, 1 bicycle): it holds for the
    // bridge's test, until the settings are loaded again (a new test) or the user chooses one;
    // what is stored meanwhile is the user's own "LoadType".
    void SetPeerLoadType(int type);
    // The user chose the load type (the option sheet): it is "LoadType" from now on.
    void SetUserLoadType(int type);

    // A test started from the ECG system (Test with ECG, the Pelvar bridge's start): the ECG
    // program drives the load, so the program works as "ErgometrCooperationMode" 0 until the
    // session's test closes. The laboratory's configured mode is what is stored meanwhile, and what
    // a load of the settings reads; it is in force again once the session ends.
    void BeginEcgLoadSession();
    void EndEcgLoadSession();
    bool InEcgLoadSession() const { return m_bEcgLoadSession; }
    // The laboratory's own "ErgometrCooperationMode", whatever a session holds in force.
    int ConfiguredCooperationMode() const;
    // The user chose the mode (the option sheet): the configured mode from now on; a session's
    // override holds until its end.
    void SetConfiguredCooperationMode(int mode);

    // Live values, each under m_csShared; the ticks come from GetTickCount.
    void SetHeartRate(double hr);
    void SetSpO2(double spo2);
    // Element 0..16 of m_adEcgImport (ECG_IMPORT_*); other elements are ignored.
    void SetEcgImport(int element, double value);
    void ResetEcgImport();

    // ---- Application data -------------------------------------------------------------------
    const char* m_apszTestKinds[TEST_KIND_COUNT]; // the test-kind keys in template order

    CPatientData* m_pPatient = nullptr;       // owned; replaced only through SetPatient
    CBrevanLink* m_pSpiroLink = nullptr;      // owned; the spirometry-program link
    CServerApp* m_pOximetryServer = nullptr;  // not owned; made and deleted by the exercise test
    CKnownPeers m_knownPeers;                 // the programs besides Vamber that may give it commands

    std::atomic<int> m_nState{0};              // VS_* bits
    std::atomic<BOOL> m_bDocOpen{FALSE};       // a test or calibration document is open
    std::atomic<int> m_nOpenTests{0};          // open exercise-test documents (never below 0)
    BOOL m_bWindowsNT = TRUE;                  // always the NT platform here
    BOOL m_bStartedBySwitch = FALSE;           // the command line held a switch
    std::atomic<int> m_nUserLevel{0};          // 0 normal, USER_LEVEL_SERVICE service

    // Phase control, shared with the phase-control thread.
    std::atomic<BOOL> m_bJumpToLastPhase{FALSE};
    std::atomic<BOOL> m_bJumpToNextPhase{FALSE};
    // The ergometer follows the phase programme (1) or is controlled by hand (0). Some texts call
    // it m_bControlByPhases.
    std::atomic<BOOL> m_bAutoPhaseControl{FALSE};
    std::atomic<BOOL> m_bPanelCreated{FALSE};         // the ergometer control panel's window exists
    std::atomic<BOOL> m_bControlPanelVisible{FALSE};  // it is shown (also called m_bPanelShown)
    std::atomic<BOOL> m_bPhasesDefined{FALSE};        // the current exercise test has planned phases
    std::atomic<BOOL> m_bPhaseAveraging{FALSE};       // rows averaged per phase
    std::atomic<BOOL> m_bGasPumps{FALSE};             // gas pumps of the big-ergometer test

    std::atomic<BOOL> m_bHighO2Calibration{FALSE}; // the next gas calibration is the high-O2 one
    std::atomic<BOOL> m_bEcgTest{FALSE};           // "Test with ECG" until the recording ends
    BOOL m_bDatabaseInstalled = FALSE;             // the patient-database program is installed
    // The command line's test file has opened for its export: the text export writes it while this
    // is clear, so once per run although the start opens the file twice.
    BOOL m_bExportDone = FALSE;
    // The export that the command line asked for failed: the program ends with a non-zero status.
    BOOL m_bExportFailed = FALSE;
    BOOL m_bSettingsLoaded = FALSE;                // InitInstance loaded the settings

    // Live values: read and written only under m_csShared.
    CCriticalSection m_csShared;
    double m_dHR = 0.0;       // 1/min
    double m_dHRTick = 0.0;   // GetTickCount (ms) of its arrival
    double m_dSpO2 = 0.0;     // %
    double m_dSpO2Tick = 0.0; // GetTickCount (ms) of its arrival
    // Element 0 the Tombel bridge's heart rate, element code - 7 the value of code 8..23 (texts that
    // count only the 16 ECG values index them by code - 8).
    double m_adEcgImport[ECG_IMPORT_COUNT] = {};

    CString m_strStatus;            // status text shown on command 226
    CString m_strTombelParamsOwn;   // the user's own ECG selection; "TombelParams" may be a test's
    int m_nLoadTypeOwn = 0;         // the user's own "LoadType" while a bridge's choice holds
    bool m_bPeerLoadType = false;   // m_nLoadType is a bridge's choice for its test
    int m_nCooperationModeOwn = 0;  // the configured "ErgometrCooperationMode" during an ECG session
    bool m_bEcgLoadSession = false; // see BeginEcgLoadSession
    CWordArray m_waEcgCodes;        // the 132 ECG selection words (BuildEcgCodes)
    CByteArray m_baEcgSelected;     // selected ECG positions 0..131, ascending

    // ---- Settings members, in the order of SerialSettings ------------------------------------
    // "Weather conditions"
    COleDateTime m_dateAmbient;           // "Date"
    std::atomic<int> m_nTemperature{20};  // "Temperature" °C
    std::atomic<int> m_nPressure{987};    // "Pressure" hPa
    std::atomic<int> m_nHumidity{60};     // "Humidity" %
    std::atomic<int> m_nAmbientConfig{0}; // "Config": bit 0 automatic sensor reading, bit 1 auto close
    std::atomic<int> m_nAmbientCom{1};    // "COM" of the ambient sensor

    // "Test options\Calibration - Spirometr"
    std::atomic<int> m_nCalmBreathCount{15};       // "Calm Breath Count"
    std::atomic<int> m_nCalmBreathUnevenness{1};   // "Calm Breath Unevenness"
    std::atomic<double> m_dVolumePump{3.0};        // "Volume Pump" L
    std::atomic<double> m_dVolumeCoefEx{0.0};      // "Volume Correction Coef Ex"; 0 not calibrated
    std::atomic<double> m_dVolumeCoefIn{0.0};      // "Volume Correction Coef In"; 0 not calibrated
    std::atomic<int> m_nPressureCalibSpiro{987};   // "Ambient Pressure Calib Spiro"
    COleDateTime m_dateCalibSpiro;                 // "Date"

    // "Test options\Calibration - Gas"
    std::atomic<double> m_dGasO2Model{15.0};       // "Gas O2 Model" %
    std::atomic<double> m_dGasCO2Model{5.0};       // "Gas CO2 Model" %
    std::atomic<double> m_dGasO2Coef{0.0};         // "Gas O2 Coef"; 0 not calibrated
    std::atomic<double> m_dGasCO2Coef{0.0};        // "Gas CO2 Coef"; 0 not calibrated
    std::atomic<int> m_nPressureCalibGas{987};     // "Ambient Pressure Calib Gases"
    COleDateTime m_dateCalibGas;                   // "Date"

    // "Test options\Field Test"
    CString m_strStartedTestFile;                  // "Started test file"
    std::atomic<int> m_nContinueTest{0};           // "Continue test"
    std::atomic<int> m_nFieldTestFlashRecord{0};   // "FieldTestFlashRecord"

    // "Test options\Stabilisation"
    std::atomic<int> m_nStabilMethod{0};                    // "Stabilisation Method"
    std::atomic<double> m_dStabilO2Concentration{50.0};     // "Stabil O2 Concentration"
    std::atomic<double> m_dStabilAirTemperature{20.0};      // "Stabil Air Temperature"
    std::atomic<double> m_dStabilAirHumid{45.0};            // "Stabil Air Humid"
    std::atomic<double> m_dStabilO2Flow{1.0};               // "Stabil O2 Flow"
    std::atomic<double> m_dStabilAirFlow{1.0};              // "Stabil Air Flow"
    std::atomic<double> m_dStabilPrepareVolume{50.0};       // "Stabil Prepare Volume"
    std::atomic<int> m_nStabilReadPort{3};                  // "Stabil Read Port Nr"
    std::atomic<int> m_nStabilCtrlPort{4};                  // "Stabil Ctrl Port Nr"
    std::atomic<double> m_dStabilO2Coef{1.0};               // "Stabil O2 Coef"
    std::atomic<double> m_dStabilO2Model{50.0};             // "Stabil O2 Model"
    COleDateTime m_dateStabilO2Calib;                       // "Date"
    std::atomic<double> m_dStabilO2CalibPress{987.0};       // "Stabil O2 Calib Press"
    std::atomic<double> m_dStabilO2Divider{1.0};            // "Stabil O2 Divider" (never 0)
    std::atomic<double> m_dStabilO2HeadCoef{0.0};           // "Stabil O2Head  Coef"
    std::atomic<double> m_dStabilO2HeadModelConc{50.0};     // "Stabil O2Head  Model Conc"
    std::atomic<double> m_dStabilO2HeadCalibPress{987.0};   // "Stabil O2Head Calib Press"
    COleDateTime m_dateStabilO2HeadCalib;                   // StabilO2HeadDateEntry
    std::atomic<double> m_dStabilO2GasConcentration{100.0}; // "Stabil O2 Gas Contretation"
    std::atomic<int> m_nHeaterPrepareTime{20};              // "Heater Prepare Time"
    std::atomic<double> m_dStabilTVMultiplier{1.0};         // "StabilTVMltplr"

    // "Test options\Cardiac Output"
    std::atomic<double> m_dCOCO2Flow{1.0};          // "CO CO2 Flow"
    std::atomic<double> m_dCOAirFlow{1.0};          // "CO Air Flow"
    std::atomic<double> m_dCOPrepareVolume{50.0};   // "CO Prepare Volume"
    std::atomic<int> m_nCOReadPort{3};              // "CO Read Port Nr"
    std::atomic<int> m_nCOCtrlPort{4};              // "CO Ctrl Port Nr"
    std::atomic<double> m_dCOBottleConc{100.0};     // "CO Bottle Conc"
    std::atomic<double> m_dCOMixtureConc{50.0};     // "CO Mixture Conc"
    std::atomic<int> m_nCORBMaxBreaths{20};         // "CO RB Mode Max Breaths"
    std::atomic<int> m_nCORBMaxUnevenness{10};      // "CO RB Mode Max Unevenness"
    std::atomic<int> m_nCOWithEkg{0};               // "CO with EKG"
    CString m_strCOCtrlCO2Valve;                    // "Ctrl1 - CO2 Valve"
    CString m_strCOCtrlAirValve;                    // "Ctrl2 - Air Valve"
    CString m_strCOCtrlVacuumPump;                  // "Ctrl3 - Vacuum Pump"
    CString m_strCOCtrlGasSensor;                   // "Ctrl4 - Gas Sensor"
    std::atomic<int> m_nGasCOCountIdleTime{0};      // "GasCOCountIdleTime"

    // "Connection" (measuring unit)
    std::atomic<int> m_nConnectionType{0};          // "ConnectionType": 0 card, 1 serial port
    std::atomic<int> m_nCom{1};                     // "COM"
    std::atomic<int> m_nCtrlCom{2};                 // "CtrlCOM"
    std::atomic<int> m_nBaudRate{4800};             // "BaudRate"
    std::atomic<int> m_nTimeout{200};               // "Timeout" ms
    std::atomic<int> m_nPacketLength{14};           // "PacketLength"
    std::atomic<int> m_bVamber_M_ExtPacket{0};      // "m_bVamber_M_ExtPacket"
    std::atomic<int> m_nZeroSpiroTime{1000};        // "ZeroSpiroTime" ms
    std::atomic<int> m_nZeroGasTime{39000};         // "ZeroGasTime" ms
    std::atomic<int> m_nStillnessLimit{30000};      // "StillnessLimit" ms
    std::atomic<int> m_nReadAddTempHumid{0};        // "ReadAddTempHumid"
    std::atomic<int> m_nCommKindAddTempHumid{0};    // "CommKindAddTempHumid"
    std::atomic<int> m_nPortNrAddTempHumid{1};      // "PortNrAddTempHumid"
    std::atomic<int> m_nBPDevicePort{2};            // "BP_Device_Port"

    // "Connection\EffortDev" (load-reporting ergometer)
    std::atomic<int> m_nErgometerType{0};           // "ErgometerType"
    std::atomic<int> m_nErgometerTypeDriver{0};     // "ErgometrTypeDriver"
    std::atomic<int> m_nEffortDevCom{1};            // "COM"
    std::atomic<int> m_nEffortDevTimeout{200};      // "Timeout"

    // "Connection\ErgometrDev" (driven ergometer; also the blood-pressure monitor's time-out)
    std::atomic<int> m_nErgometrDevCom{1};          // "COM"
    std::atomic<int> m_nErgometrDevTimeout{200};    // "Timeout"

    // "Connection\SourceHr"
    std::atomic<int> m_nSourceHr{0};                // "SourceHr" 0..6
    std::atomic<int> m_nSourceHrMonark829{0};       // "SourceHrMonark829"

    // "Settings"
    std::atomic<int> m_nUILanguage{2};                  // "UILanguage"
    std::atomic<int> m_nDocViewChartCount{3};           // "DocViewChartCount"
    std::atomic<int> m_nDocViewChartOnLineCount{0};     // "DocViewChartOnLineCount"
    std::atomic<int> m_nDocViewChartCnfg{3};            // "DocViewChartCnfg"
    std::atomic<int> m_nDocViewChartKindCnfg{0};        // "DocViewChartKindCnfg"
    std::atomic<int> m_nDocViewTableHight{20};          // "DocViewTableHight" %
    std::atomic<int> m_nTestViewStep{15};               // "TestViewStep"
    std::atomic<int> m_nTablePredicts{0};               // "TablePredicts"
    std::atomic<double> m_dScrollRange{60.0};           // "Scroll Range [sek.]"
    CString m_strViewableParams;                        // "ViewableParamsStr"
    CString m_strParamsConfig;                          // "ParamsConfigStr"
    CString m_strPopupParams;                           // "PopupParamStr"
    CString m_strViewAT3Config;                         // "View AT3 Configuration"
    CString m_strTombelParams;                          // "TombelParams"
    std::atomic<int> m_nLoadSource{0xFFFFFF};           // "LoadSource"
    CString m_strPathName;                              // "PathName"
    std::atomic<int> m_nErgometrCooperationMode{0};     // "ErgometrCooperationMode"
    std::atomic<int> m_nLoadType{0};                    // "LoadType" 0 treadmill, 1 bicycle (see SetPeerLoadType)
    std::atomic<int> m_nWayOfTreadMillWatt{0};          // "WayOfTreadMillWatt"
    std::atomic<int> m_nReadSpO2{0};                    // "ReadSpO2"
    std::atomic<int> m_nMinPhsTimeEnergy{3};            // "MinPhsTimeEnergy" min
    std::atomic<int> m_nBMRAuthor{1};                   // "BMRAuthor"
    std::atomic<int> m_nReadBloodPress{0};              // "ReadBloodPress"
    std::atomic<int> m_nReadBPEveryPhase{0};            // "ReadBP_Every_Phase"
    std::atomic<int> m_nBPMeasureFreq{1};               // "BP_Measure_Freq" min
    std::atomic<int> m_nSmartSoftEkgCooperation{0};     // "SmartSoftEKG Cooperation"
    std::atomic<int> m_nReadVentraInternal{1};          // "ReadVentraInternal"
    std::atomic<int> m_nReadBVParams{0};                // "ReadBVParams"
    std::atomic<int> m_nShowFinishTestReason{0};        // "ShowFinishTestReason"
    std::atomic<int> m_nShowSPBDPBBorgOnPhaseChange{0}; // "ShowSPB_DPB_Borg_OnPhaseChange"

    // "Settings\Advanced"
    std::atomic<int> m_nMASampleSize{12};               // "MASampleSize"
    std::atomic<double> m_dGasO2Divider{1.0};           // "GasO2Divider" (never 0)
    std::atomic<double> m_dGasRiseO2Divider{1.0};       // "GasRiseO2Divider" (never 0)
    std::atomic<double> m_dGasCO2Divider{1.0};          // "GasCO2Divider" (never 0)
    std::atomic<int> m_nAplicationType{0};              // "Aplication Type" bits
    std::atomic<int> m_nValveSystem{0};                 // "Valve System"
    std::atomic<int> m_nCountCalorymetry{1};            // "Count calorymetry"
    std::atomic<int> m_nIndirectCalorymetry{1};         // "Indirect calorymetry"
    std::atomic<int> m_nRadioSystem{0};                 // "Radio System"
    std::atomic<int> m_nService{0};                     // "Service"
    std::atomic<int> m_nTestTempFile{0};                // "TestTempFile"
    std::atomic<int> m_nATPSBTPSCorrection{1};          // "ATPS_BTPS_Correction"
    std::atomic<double> m_dA_FeO2{0.0};                 // "A_FeO2"
    std::atomic<double> m_dB_FeO2{1.0};                 // "B_FeO2"
    std::atomic<double> m_dA_FeCO2{0.0};                // "A_FeCO2"
    std::atomic<double> m_dB_FeCO2{1.0};                // "B_FeCO2"
    std::atomic<double> m_dA_FetO2{0.0};                // "A_FetO2"
    std::atomic<double> m_dB_FetO2{1.0};                // "B_FetO2"
    std::atomic<double> m_dA_FetCO2{0.0};               // "A_FetCO2"
    std::atomic<double> m_dB_FetCO2{1.0};               // "B_FetCO2"
    std::atomic<double> m_dTimeBalanceVolume{120.0};    // "Time_Balance_Volume"
    std::atomic<double> m_dIdleTimeHr{10000.0};         // "IdleTimeHr" ms
    std::atomic<double> m_dIdleTimeSpO2{1000.0};        // "IdleTimeSpO2" ms
    std::atomic<int> m_nGasCountIdleTime{0};            // "GasCountIdleTime"
    std::atomic<int> m_nEnableSkipVentil{0};            // "EnableSkipVentil"
    std::atomic<int> m_nAutoStopAfterPhases{0};         // "Auto Stop After Phases"
    std::atomic<double> m_dT2000SpeedMltplr{1.0};       // "T2000_Speed_Mltplr"
    std::atomic<double> m_dT2000SlopeMltplr{1.0};       // "T2000_Slope_Mltplr"
    std::atomic<int> m_nWessantStabilisation{0};        // "Wessant Special Version Stabilisation"
    std::atomic<double> m_dFlowThreshold{0.015};        // "Flow Treshold - m_dFlowThreshold"
    std::atomic<double> m_dVolumeThreshold{0.05};       // "Volume Treshold - m_dVolumeThreshold"
    std::atomic<int> m_nPowerOnSensors{1};              // "PowerOnSensors"

    // "Print Config"
    CString m_strInstName1;                             // "Inst name 1"
    CString m_strInstName2;                             // "Inst name 2"
    std::atomic<int> m_nPrintColor{0};                  // "Print color"
    std::atomic<int> m_nChartsPerPage{2};               // "Charts per Page"
    std::atomic<int> m_nPrintConfiguration{1};          // "Print Configuration" bits
    CString m_str9PlotATConfig;                         // "9 Plot AT Raport Configuration"
    CString m_strExtraPlotATConfig;                     // "Extra Plot AT Raport Configuration"

protected:
    // ---- Commands (shell/VamberAppCommands.cpp) -----------------------------------------------
    void OnAppAbout();
    void OnFileOpen();
    void OnPatientNew();
    void OnUpdatePatientNew(CCmdUI* pCmdUI);
    void OnTestWithEcg();
    void OnUpdateTestWithEcg(CCmdUI* pCmdUI);
    // 33006: a cardiac-output test, the ECG patient file first when "CO with EKG" is 1.
    void OnTestCardiacOutput();
    // 33006: as a new test, and the relay box of the rebreathing valves has its port.
    void OnUpdateTestCardiacOutput(CCmdUI* pCmdUI);
    // 32856: the exercise test of the big-ergometer set-up; as a new test, with the ergometer
    // driven by the program through its driver.
    void OnTestBigErgometer();
    void OnUpdateTestBigErgometer(CCmdUI* pCmdUI);
    // 32918: the O2/air stabilisation test; as a new test, with the stabilisation device's sensor
    // and valve ports set.
    void OnTestStabilisation();
    void OnUpdateTestStabilisation(CCmdUI* pCmdUI);
    void OnSelectPatient();
    void OnUpdateSelectPatient(CCmdUI* pCmdUI);
    void OnPatientData();
    void OnTestLaboratory();
    void OnTestField();
    // 32813 and 32814: no test document open and a valid current patient.
    void OnUpdateNewTest(CCmdUI* pCmdUI);
    void OnCalibrationVolume();
    void OnCalibrationGases();
    void OnCalibrationGasesHighO2();
    void OnCalibrationOxygenSensor();
    // Calibrations: no test document open; the gases also need the gas analyser, the high-O2
    // gases (the O2 head of the stabilisation test) the stabilisation device as well.
    void OnUpdateCalibrationVolume(CCmdUI* pCmdUI);
    void OnUpdateCalibrationGases(CCmdUI* pCmdUI);
    void OnUpdateCalibrationGasesHighO2(CCmdUI* pCmdUI);
    void OnAmbientConditions();
    void OnUpdateAmbientConditions(CCmdUI* pCmdUI);
    void OnPrintConfiguration();
    void OnHardwareConfiguration();
    void OnUpdateHardwareConfiguration(CCmdUI* pCmdUI);
    void OnTestOptions();
    void OnUser();
    void OnFilePrintSetup();
    void OnTestSpirometry();
    void OnTakeBVParams();
    // 32854 and 32867: as a new test, and the measuring unit serves the spirometry tests.
    void OnUpdateSpirometry(CCmdUI* pCmdUI);
    void OnSkipVentilation();
    void OnUpdateSkipVentilation(CCmdUI* pCmdUI);
    void OnTestFromDevice();
    void OnServiceTreadmill();
    void OnServiceBicycle();
    void OnServiceTreadmillT2000();
    void OnServiceBicycleErgosana();
    void OnServiceComm();
    void OnUpdateService(CCmdUI* pCmdUI);
    void OnJumpToLastPhase();
    void OnJumpToNextPhase();
    void OnUpdateJumpToPhase(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // What the enabling of the test and calibration commands asks of the program's state and its
    // configuration.
    bool MayStartNewTest() const;
    // The test files' filter of the file windows; 'name' in the results folder.
    CString TestFileFilter();
    CString InResultsFolder(const CString& name) const;
    // The framework's document prompts: Save As asks in the file window, and a file that could not
    // be read or written is told in a message box, whatever failed.
    void InstallDocumentPrompts();
    // No test and no other calibration open: a calibration drives the unit alone.
    bool MayCalibrate() const;
    bool MayCalibrateGases() const;
    bool HasStabilisationDevice() const;
    // After an option sheet's OK: the open exercise test takes the new settings.
    void RefreshOpenTest();
    // Once the main window shows: the settings' and the reference tables' notices in one box,
    // then the offer of a test left by a crash.
    void ShowStartNotices();
    // A start that must not go on: a file or an export asked for while a field test is pending.
    BOOL RefusedByPendingFieldTest(const class CVamberCommandLineInfo& info, const class CExportCommandLineInfo& exportInfo);

    // The Kestrow started last, whose patient file goes when it ends.
    std::unique_ptr<CKestrowWatch> m_pKestrowWatch;
};

// The file name of a test started at 'start': "yyyy-mm-dd, hh-mm-ss" and the extension of the test
// document (".vmr").
CString GetTestFileName(const COleDateTime& start);

// The program's application object; null while none exists (before it is made, in tests that
// make none) or when the application object is not a CVamberApp.
CVamberApp* VamberGetApp();
// The program's application object, which must exist (the program makes it before anything runs;
// a test makes its own CVamberApp before it uses code that reads the application).
CVamberApp& theApp();
