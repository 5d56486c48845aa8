// The program as far as the test documents need it: the application object on a settings store
// and a drive C: of the test's own, a main window, and the nine templates in template order, each
// with the test window's child frame and base view.
#pragma once

#include "documents/DocBigTorviTest.h"
#include "documents/DocCOTest.h"
#include "documents/DocCalibGas.h"
#include "documents/DocCalibGasBigTorvi.h"
#include "documents/DocCalibSpiro.h"
#include "documents/DocOfflineTest.h"
#include "documents/DocOnlineTest.h"
#include "documents/DocStabilO2AirTest.h"
#include "documents/DocTestFromDevice.h"
#include "documents/TorviDocTemplate.h"
#include "documents/VamberDoc.h"
#include "views/BaseFlowView.h"
#include "views/ChildFrame.h"

#include "../measure/MeasureApp.h"
#include "core/Registry.h"
#include "patient/PatientData.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "ui/DocManager.h"
#include "ui/MDIFrameWnd.h"
#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

// A string of the program's resources in the interface language.
inline CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A host file's bytes, and a host file written whole (its folders made).
inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Records what the documents send the main window.
class CDocTestMainFrame : public CMDIFrameWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam == 0)
            m_commands.push_back(LOWORD(wParam));
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
    std::vector<UINT> m_commands;
};

class DocFixture : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VAMBER_DRIVE_C", m_drive.path().c_str(), 1);
        setenv("VAMBER_SETTINGS", m_drive.file("settings.db").c_str(), 1);
        Registry::Close();
        EnsureQtApplication();
        m_app = std::make_unique<MeasureApp>();
        m_app->app.SetRegistryKey("Kelm");
        // The current patient, whom a new exercise test copies.
        auto* patient = new CPatientData;
        patient->m_strLastName = "Nowak";
        patient->m_strFirstName = "Anna";
        patient->m_dateOfBirth = COleDateTime(1970, 3, 4, 0, 0, 0);
        patient->m_nHeight = 170;
        patient->m_dWeight = 70.0;
        patient->SetFemale(1);
        m_app->app.SetPatient(patient);
        m_main = new CDocTestMainFrame;
        ASSERT_TRUE(m_main->LoadFrame(128));
        m_main->ShowWindow(SW_SHOW);
        m_app->app.m_pMainWnd = m_main;
        m_mainHandle = m_main->GetSafeHwnd();
        m_app->app.AddDocTemplates();
        for (int i = 0; i < TEST_KIND_COUNT; ++i)
            m_templates.push_back(m_app->app.GetDocTemplate(i));
    }
    void TearDown() override
    {
        m_answers.reset();
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        m_app->app.m_pMainWnd = nullptr;
        if (CWnd* wnd = CWnd::FromHandlePermanent(m_mainHandle))
            wnd->DestroyWindow();
        CMessageLoop::Instance().ResetQuit();
        AfxGetDocManager()->RemoveAllDocTemplates();
        m_app.reset();
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
        unsetenv("VAMBER_DRIVE_C");
    }

    CVamberApp& App() { return m_app->app; }
    CVamberDoc* New(int kind) { return dynamic_cast<CVamberDoc*>(m_templates[size_t(kind)]->OpenDocumentFile(nullptr)); }
    CVamberDoc* Open(int kind, const CString& path)
    {
        return dynamic_cast<CVamberDoc*>(m_templates[size_t(kind)]->OpenDocumentFile(path));
    }
    // The host path of a file on the test's drive C:.
    std::string Host(const std::string& name) const { return m_drive.file(name); }

    TempDir m_drive{"vamber-docs"};
    std::unique_ptr<MeasureApp> m_app;
    CDocTestMainFrame* m_main = nullptr;
    HWND m_mainHandle = nullptr;
    std::vector<CDocTemplate*> m_templates;
    std::unique_ptr<MessageBoxRecorder> m_answers = std::make_unique<MessageBoxRecorder>();
};
