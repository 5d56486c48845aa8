// The program's start in the test's own process: a Vamber application object on a settings store,
// drive C: and desktop folders of the test's own, started with a command line by InitInstance as
// the program's entry starts it. Message boxes are recorded (answered with their first button
// unless told otherwise) and modal dialogs answered by a script.
#pragma once

#include "../application/ModalScript.h"

#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include "core/Archive.h"
#include "core/File.h"
#include "core/Registry.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "shell/MainFrame.h"
#include "application/VamberApp.h"
#include "ui/DocManager.h"
#include "ui/RecentFileList.h"
#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        setenv("VAMBER_DRIVE_C", m_dir.file("drive_c").c_str(), 1);
        std::filesystem::create_directories(m_dir.file("drive_c/KELM"));
        Registry::Close();
        m_app = std::make_unique<CVamberApp>();
        m_app->SetRegistryKey("Kelm");
    }
    void TearDown() override
    {
        CloseProgram();
        m_app.reset();
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
        unsetenv("VAMBER_DRIVE_C");
        CWinApp::SetCommandLine(0, nullptr);
    }

    // Runs InitInstance with the command line "vamber args...".
    BOOL Start(std::vector<std::string> args = {})
    {
        args.insert(args.begin(), "vamber");
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        CWinApp::SetCommandLine(int(argv.size()), argv.data());
        return App().InitInstance();
    }
    // What the framework does at the end: the main window goes, then ExitInstance, whose result
    // is the program's exit status (-1 when the program was closed already).
    int CloseProgram()
    {
        if (!m_app || m_closed)
            return -1;
        m_closed = true;
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        if (CWnd* main = App().m_pMainWnd) {
            App().m_pMainWnd = nullptr;
            if (main->GetSafeHwnd())
                main->DestroyWindow();
        }
        const int status = App().ExitInstance();
        CMessageLoop::Instance().ResetQuit();
        return status;
    }

    CVamberApp& App() { return *m_app; }
    CMainFrame* Frame() { return App().GetMainFrame(); }
    int OpenDocuments() const { return AfxGetDocManager()->GetOpenDocumentCount(); }

    void SetSetting(const char* section, const char* entry, int value) { App().WriteProfileInt(section, entry, value); }
    void SetSetting(const char* section, const char* entry, const char* value)
    {
        App().WriteProfileString(section, entry, value);
    }

    // A test file of the kind 'key' for 'patient' (the four objects of a test file); 'fill' may add
    // conditions and a programme.
    std::string WriteTestFile(const std::string& name, const char* key, CPatientData patient = Patient(),
                              const std::function<void(CTestData&, CPhaseData&)>& fill = {})
    {
        const std::string path = m_dir.file(name);
        auto* info = new CTestInfo;
        info->m_strTestKind = key;
        patient.SetTestInfo(info);
        CFullBreathMap map;
        CTestData data;
        data.SetTestDate(COleDateTime(2026, 3, 4, 10, 20, 30));
        CPhaseData phases;
        if (fill)
            fill(data, phases);
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&patient);
        ar.WriteObject(&map);
        ar.WriteObject(&data);
        ar.WriteObject(&phases);
        ar.Close();
        file.Close();
        return path;
    }
    // The Pelvar bridge's patient file on drive C:.
    void WriteSmartFile(const std::string& text)
    {
        std::ofstream(m_dir.file("drive_c/KELM/SmartFile.txt"), std::ios::binary) << text;
    }

    static CPatientData Patient()
    {
        CPatientData patient;
        patient.m_strLastName = "Kowalski";
        patient.m_strFirstName = "Jan";
        patient.m_dateOfBirth = COleDateTime(1960, 4, 21, 0, 0, 0);
        patient.m_nHeight = 178;
        patient.m_dWeight = 82.0;
        return patient;
    }
    // The ambient conditions confirmed now, stored as the settings (a new test asks for them when
    // they are older than 4 hours).
    void ConfirmAmbientConditions()
    {
        App().m_dateAmbient = COleDateTime::GetCurrentTime();
        App().SerialSettings(FALSE);
    }
    // Calibrations of volume and gases made now, stored as the settings (a new test checks them),
    // with the ambient conditions confirmed.
    void Calibrate()
    {
        App().m_dateAmbient = COleDateTime::GetCurrentTime();
        App().m_dVolumeCoefEx = 1.0;
        App().m_dVolumeCoefIn = 1.0;
        App().m_dGasO2Coef = 1.0;
        App().m_dGasCO2Coef = 1.0;
        App().m_dateCalibSpiro = COleDateTime::GetCurrentTime();
        App().m_dateCalibGas = COleDateTime::GetCurrentTime();
        App().SerialSettings(FALSE);
    }
    // The current patient: a valid record.
    void SetCurrentPatient()
    {
        auto* patient = new CPatientData(Patient());
        ASSERT_EQ(patient->Validate(CPatientData::AllFields), 0);
        App().SetPatient(patient);
    }

    TempDir m_dir;
    std::unique_ptr<CVamberApp> m_app;
    MessageBoxRecorder m_boxes;
    bool m_closed = false;
};
