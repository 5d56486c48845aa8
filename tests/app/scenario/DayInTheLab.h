// The day's steps as a technician takes them, shared by the tests of the day: the devices set up
// in their sheet, the ambient conditions read, a patient entered, a test started with its phase
// programme, a file opened, the window pictured, and what the user sees of a running test.
#pragma once

#include "LabDay.h"

#include "../documents/SimulatedUnitSetup.h"

#include "documents/CrashFile.h"
#include "documents/VamberDoc.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"
#include "shell/options/DeviceConfigurationSheet.h"
#include "measure/dialogs/DlgTimed.h"
#include "shell/options/PpErgometer.h"
#include "shell/ServiceLogin.h"
#include "shell/options/TestOptionsSheet.h"
#include "views/ChildFrame.h"
#include "views/TableView.h"
#include "ui/DateTimeCtrl.h"
#include "ui/FileDialog.h"
#include "ui/MDIChildWnd.h"
#include "ui/UiHooks.h"

#include "../../../resources/Tolmar/resource.h"
#include "../../../resources/Vamber/resource.h"

#include "BreathGenerator.h"
#include "GeneratedBreaths.h"
#include "HPCosmosDevice.h"
#include "MeasuringUnitDevice.h"
#include "Monark839Device.h"
#include "WeatherSensorDevice.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A phase of the programme as typed into the "Test phases" window: its length, and the start and
// end load of a bicycle or the start and end speed (km/h) and grade (%) of a treadmill.
struct ProgrammePhase {
    int seconds;
    int load, maxLoad;
    double speed = 0, maxSpeed = 0, grade = 0, maxGrade = 0;
};
// Rest, warm-up, ramp and recovery, short: the ergometer follows the programme on the clock.
inline const std::vector<ProgrammePhase> kBicycleProgramme = {{4, 0, 0}, {4, 25, 25}, {6, 50, 150}, {4, 25, 25}};
inline const std::vector<ProgrammePhase> kTreadmillProgramme = {{20, 0, 0, 2.0, 2.0, 0, 0}, {40, 0, 0, 4.0, 6.0, 2, 6}};

class DayInTheLab : public LabDay {
protected:
    // This test program run as the program of another test of the day: only the (disabled) test
    // 'test', in the folder (settings store, drive C:) of the test that starts it. It is ended hard when
    // it is still running at the end.
    class DayProgram {
    public:
        DayProgram(const std::string& folder, const char* test)
        {
            int out[2];
            if (pipe(out) != 0)
                return;
            std::vector<std::string> environment;
            for (char** e = environ; *e; ++e)
                environment.emplace_back(*e);
            environment.push_back(std::string(kSharedFolder) + "=" + folder);
            std::vector<char*> envp;
            for (std::string& e : environment)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
            std::string all = "--gtest_also_run_disabled_tests";
            std::string filter = std::string("--gtest_filter=") + test;
            char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, out[0]);
            if (posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
                m_pid = -1;
            posix_spawn_file_actions_destroy(&actions);
            close(out[1]);
            m_said = fdopen(out[0], "r");
        }
        ~DayProgram()
        {
            if (m_pid > 0) {
                kill(m_pid, SIGKILL);
                Wait();
            }
            if (m_said)
                std::fclose(m_said);
        }
        DayProgram(const DayProgram&) = delete;
        DayProgram& operator=(const DayProgram&) = delete;

        pid_t Pid() const { return m_pid; }
        // The number of its first output line of 'format' ("copied rows %d"), -1 when it ended without
        // one. The lines before go on to our error output, for a failure of the run to show.
        int ReadNumber(const char* format)
        {
            char line[256] = {};
            int number = -1;
            while (m_said && number < 0 && std::fgets(line, sizeof line, m_said))
                if (std::sscanf(line, format, &number) != 1)
                    std::cerr << "first run: " << line;
            return number;
        }
        // Waits for its end; the wait status (-1 when it was not running).
        int Wait()
        {
            int status = -1;
            if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
                m_pid = -1;
            return status;
        }

    private:
        pid_t m_pid = -1;
        FILE* m_said = nullptr;
    };

    // The picture of the main window, kept beside the build.
    void Picture(const char* name)
    {
        Frame()->MoveWindow(0, 0, 1280, 800);
        UiPump::Pump();
        // The test window's bar (its own, or the main window's when it is maximised) shows the
        // test's title and the program's icon, never an empty or the toolkit's own.
        if (CMDIChildWnd* child = Frame()->MDIGetActive()) {
            QWidget* sub = child->GetSubWindow();
            ASSERT_NE(sub, nullptr);
            auto* doc = dynamic_cast<CVamberDoc*>(child->GetActiveDocument());
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(sub->windowTitle().toStdString(), std::string(CChildFrame::TitleOf(*doc).GetString()));
            EXPECT_FALSE(sub->windowTitle().isEmpty());
            EXPECT_EQ(sub->windowIcon().pixmap(32, 32).toImage(), Frame()->GetWidget()->windowIcon().pixmap(32, 32).toImage());
        }
        const QImage shot = Frame()->GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name + ".png"));
    }
    CVamberDoc* ActiveTest() { return dynamic_cast<CVamberDoc*>(Frame()->GetActiveDocument()); }
    // The number, the times and the newest time of the result rows, read under the lock the
    // acquisition writes under.
    int Rows(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return doc.m_pFullBreathMap->GetSize();
    }
    std::vector<double> RowTimes(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        std::vector<double> times;
        for (int r = 0; r < doc.m_pFullBreathMap->GetSize(); ++r)
            times.push_back(doc.m_pFullBreathMap->GetParamValue(r, 1));
        return times;
    }
    double LastRowTime(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? doc.m_pFullBreathMap->GetParamValue(rows - 1, 1) : -1;
    }
    CString BoxTexts() const
    {
        CString all;
        for (const auto& box : m_boxes.Boxes())
            all += box.text + " | ";
        return all;
    }

    // Options > Hardware Configurations: the unit on COM1, the ergometer of 'driverType' driven by
    // the programme on COM2.
    void SetUpDevices(int driverType)
    {
        ModalScript sheet;
        sheet.Then([&](CDialog& dialog, DialogDriver&) {
            auto& device = static_cast<CDeviceConfigurationSheet&>(dialog);
            DialogDriver ergometer(device.m_ergometer);
            ergometer.SetCheck(IDC_ERGO_KELM_CONTROL, true);
            ergometer.Select(IDC_ERGO_DRIVEN_LIST, CPpErgometer::IndexOfType(driverType));
            // A bicycle's load is its watts; a treadmill's comes from its grade and speed.
            ergometer.Click(driverType > 50 ? IDC_ERGO_LOAD_BICYCLE : IDC_ERGO_LOAD_RUN);
            ASSERT_TRUE(device.SetActivePage(1));
            DialogDriver communication(device.m_communication);
            communication.SetText(IDC_COMM_UNIT_PORT, std::to_string(kUnitCom).c_str());
            communication.SetText(IDC_COMM_ERGOMETER_PORT, std::to_string(kErgometerCom).c_str());
            DialogDriver(dialog).PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Hardware Configurations..."})) << User().Why();
        EXPECT_TRUE(sheet.Done());
        EXPECT_EQ(App().m_nErgometrCooperationMode, 2);
        EXPECT_EQ(App().m_nErgometerTypeDriver, driverType);
        EXPECT_EQ(App().m_nLoadType, driverType > 50 ? 1 : 0);
        EXPECT_EQ(App().m_nCom, kUnitCom);
        EXPECT_EQ(App().m_nErgometrDevCom, kErgometerCom);
    }
    // Tools > Ambient Conditions, read from the sensor on its port.
    void ReadAmbientConditions(int pressure, int temperature, int humidity)
    {
        ModalScript ambient;
        ambient.Then([&](CDialog&, DialogDriver& driver) {
            // Read by itself before each test, unseen while the reading is good.
            driver.SetCheck(IDC_AMBIENT_AUTO_ON, true);
            driver.SetCheck(IDC_AMBIENT_DONT_SHOW, true);
            driver.SetText(IDC_AMBIENT_PORT, std::to_string(kSensorCom).c_str());
            driver.Click(IDC_AMBIENT_READ_NOW);
            EXPECT_EQ(driver.Text(IDC_AMBIENT_PRESSURE), CString(std::to_string(pressure).c_str()));
            EXPECT_EQ(driver.Text(IDC_AMBIENT_TEMPERATURE), CString(std::to_string(temperature).c_str()));
            EXPECT_EQ(driver.Text(IDC_AMBIENT_HUMIDITY), CString(std::to_string(humidity).c_str()));
            driver.PressOk();
        });
        ASSERT_TRUE(User().Choose({"Tools", "Ambient Conditions..."})) << User().Why();
        EXPECT_TRUE(ambient.Done());
        EXPECT_TRUE(m_boxes.Boxes().empty()) << BoxTexts().GetString();
        EXPECT_EQ(App().m_nPressure, pressure);
        EXPECT_EQ(App().m_nTemperature, temperature);
    }
    // The calibrations are not driven here yet: the coefficients of a unit that reads true.
    void CalibratedToday()
    {
        App().m_dVolumeCoefEx = App().m_dVolumeCoefIn = 1.0;
        App().m_dGasO2Coef = App().m_dGasCO2Coef = 1.0;
        App().m_dateCalibSpiro = App().m_dateCalibGas = COleDateTime::GetCurrentTime();
        App().SerialSettings(FALSE);
    }
    // Patient > New Patient.
    void EnterPatient()
    {
        ModalScript patient;
        patient.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_PD_LAST_NAME, "Nowak");
            driver.SetText(IDC_PD_FIRST_NAME, "Anna");
            driver.SetText(IDC_PD_DAY, "4");
            driver.SetText(IDC_PD_MONTH, "3");
            driver.SetText(IDC_PD_YEAR, "1970");
            driver.SetText(IDC_PD_HEIGHT, "170");
            driver.SetText(IDC_PD_WEIGHT, "70");
            driver.SetCheck(IDC_PD_FEMALE, true);
            driver.PressOk();
        });
        ASSERT_TRUE(User().Choose({"Patient", "New Patient..."})) << User().Why();
        EXPECT_TRUE(patient.Done()) << BoxTexts().GetString();
        EXPECT_NE(User().Title().Find("Nowak"), -1) << User().Title().GetString();
    }
    // Test > Laboratory Test, then Test > Start, which asks for the programme first (or, when the
    // program drives no ergometer, Test > Test Phases before it); the test running, null when it did
    // not start.
    CVamberDoc* StartTest(const std::vector<ProgrammePhase>& programme, bool askedAtStart = true)
    {
        if (!User().Choose({"Test", "Laboratory Test"})) {
            ADD_FAILURE() << User().Why();
            return nullptr;
        }
        CVamberDoc* doc = ActiveTest();
        if (!doc) {
            ADD_FAILURE() << "no test opened: " << BoxTexts().GetString();
            return nullptr;
        }
        ModalScript phases;
        if (!askedAtStart) {
            ModalScript typed;
            typed.Then(TypeProgramme(programme));
            if (!User().Choose({"Test", "Test Phases..."})) {
                ADD_FAILURE() << User().Why();
                return nullptr;
            }
            EXPECT_TRUE(typed.Done());
        } else {
            phases.Then(TypeProgramme(programme));
        }
        // The energy analysis asks for its least reference phase: the shortest it takes.
        phases.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_METABOLISM_ANALYSE));
            driver.PressOk();
        });
        if (!ChooseStart(phases))
            return nullptr;
        if (!doc->m_bRunning) {
            ADD_FAILURE() << "the test did not start: " << BoxTexts().GetString();
            return nullptr;
        }
        return doc;
    }
    // Test > Start, 'start' answering the windows it opens first; the unit then ventilates the
    // system and zeroes it, and the technician waits both out. False when Start was not offered.
    bool ChooseStart(ModalScript& start)
    {
        start.Then(WaitOut(IDD_VENTILATION, 30000));
        start.Then(WaitOut(IDD_ZEROING, App().m_nZeroGasTime));
        if (!User().Choose({"Test", "Start"})) {
            ADD_FAILURE() << User().Why();
            return false;
        }
        EXPECT_TRUE(start.Done()) << BoxTexts().GetString();
        return true;
    }
    // The step of the "Test phases" window: the programme typed in, phase by phase.
    static ModalScript::Step TypeProgramme(const std::vector<ProgrammePhase>& programme)
    {
        return [programme](CDialog& dialog, DialogDriver& driver) {
            for (const ProgrammePhase& phase : programme) {
                CPhase length;
                length.SetSeconds(phase.seconds);
                dynamic_cast<CDateTimeCtrl&>(*dialog.GetDlgItem(IDC_PHASES_TIME)).SetTime(length.m_duration);
                if (driver.IsEnabled(IDC_PHASES_LOAD)) {
                    driver.SetText(IDC_PHASES_LOAD, Number(phase.load));
                    driver.SetText(IDC_PHASES_MAX_LOAD, Number(phase.maxLoad));
                } else {
                    driver.SetText(IDC_PHASES_SPEED, Number(phase.speed));
                    driver.SetText(IDC_PHASES_MAX_SPEED, Number(phase.maxSpeed));
                    driver.SetText(IDC_PHASES_GRADE, Number(phase.grade));
                    driver.SetText(IDC_PHASES_MAX_GRADE, Number(phase.maxGrade));
                }
                driver.Click(IDC_PHASES_ADD);
            }
            driver.PressOk();
        };
    }
    // The program started with a treadmill test running on the laboratory's devices, past its
    // control phase with 20 rows; null when it did not get there.
    CVamberDoc* TreadmillTestRunning()
    {
        Plug(kUnitCom, FastMeasuringUnit(40));
        Plug(kErgometerCom, std::make_unique<CHPCosmosDevice>());
        Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
        StartProgram();
        SetUpDevices(1);
        ReadAmbientConditions(1002, 21, 40);
        CalibratedToday();
        EnterPatient();
        CVamberDoc* doc = StartTest(kTreadmillProgramme);
        if (!doc)
            return nullptr;
        if (!UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }) || !User().Choose({"Test", "Test Start"}) ||
            !UiPump::RunUntil([&] { return Rows(*doc) >= 20; }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the test did not run on: " << User().Why() << BoxTexts().GetString();
            return nullptr;
        }
        return doc;
    }
    // The next start of the program after a first run in this test's folder: the test that run
    // left is offered and taken (Yes, the first button). Null when none came back.
    CVamberDoc* StartWithTheTestLeft()
    {
        Registry::Close(); // what the first run stored
        StartProgram();
        if (m_boxes.Boxes().empty() || m_boxes.Boxes().front().text.Find("TORVI_TEMP ") == -1) {
            ADD_FAILURE() << "no test offered: " << BoxTexts().GetString();
            return nullptr;
        }
        CVamberDoc* doc = ActiveTest();
        if (!doc)
            ADD_FAILURE() << "the offered test did not open: " << BoxTexts().GetString();
        return doc;
    }
    // The step of a window that runs for 'ms' by itself (ventilation, zeroing): the technician
    // waits it out. The time passes on a virtual clock that takes over from the real one for the
    // wait, starting where it stands.
    static ModalScript::Step WaitOut(UINT dialogId, ULONGLONG ms)
    {
        return [dialogId, ms](CDialog& dialog, DialogDriver&) {
            EXPECT_EQ(dialog.GetTemplateId(), dialogId);
            VirtualClock clock(GetTickCount64());
            constexpr ULONGLONG kStep = 250;
            for (ULONGLONG passed = 0; passed <= ms + 4 * kStep; passed += kStep)
                UiPump::Advance(clock, kStep);
        };
    }
    // The step of a timed window that devices work behind on the real clock (the stabilisation's
    // heater and filling): the technician waits until its time has run out, and it closes on its
    // next tick. Moving the program's clock ahead for the whole wait, as WaitOut does, would time out
    // the devices' replies, which come in real time.
    static ModalScript::Step WaitUntilItCloses(UINT dialogId)
    {
        return [dialogId](CDialog& dialog, DialogDriver&) {
            EXPECT_EQ(dialog.GetTemplateId(), dialogId);
            auto* timed = dynamic_cast<CDlgTimed*>(&dialog);
            ASSERT_NE(timed, nullptr) << "window " << dialogId;
            EXPECT_TRUE(UiPump::RunUntil([timed] { return timed->GetRemaining() == 0; })) << "window " << dialogId;
            // The next tick is due at most a period after now; the virtual clock starts at the whole
            // millisecond, up to one behind the real one, so one period may fall just short of it (a
            // tick that came late is re-armed a full period from when it fired). Two always reach it.
            VirtualClock clock(GetTickCount64());
            EXPECT_GE(UiPump::Advance(clock, 2 * CDlgTimed::kTickMs), 1) << "window " << dialogId << " did not tick";
        };
    }
    // The built program run with 'args' (headless); its exit status.
    static int RunVamber(std::vector<std::string> args)
    {
        args.insert(args.begin(), VAMBER_PROGRAM);
        return Run(std::move(args));
    }
    // The program args[0] run with the rest of 'args'; its exit status, -1 when it did not end.
    static int Run(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The loads the bicycle was set to, in order.
    static std::vector<double> BicycleLoads(CSimHost& bicycle)
    {
        const std::vector<std::uint8_t> bytes = bicycle.Log().Received();
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::vector<double> set;
        for (std::string line; std::getline(lines, line);)
            if (double watts = 0; std::sscanf(line.c_str(), "power %lf", &watts) == 1)
                set.push_back(watts);
        return set;
    }
    // File > Open, the file chosen in the file window.
    void OpenFile(const CString& path)
    {
        auto previous = UiHooks::SetFileDialogHandler([&](const CFileDialog&, CString& chosen) {
            chosen = path;
            return TRUE;
        });
        EXPECT_TRUE(User().Choose({"File", "Open..."})) << User().Why();
        UiHooks::SetFileDialogHandler(previous);
    }
    static CString Number(double value)
    {
        CString text;
        text.Format("%g", value);
        return text;
    }
};
