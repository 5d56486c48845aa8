// The program as the benchmarks of its windows need it: a temporary folder for the settings store
// and drive C: (removed when the benchmark ends), the offscreen Qt application, the application
// object with a current patient, the main window and the laboratory test's template.
#pragma once

#include "documents/DocOnlineTest.h"
#include "documents/TorviDocTemplate.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Sample.h"
#include "patient/PatientData.h"
#include "application/VamberApp.h"
#include "views/BaseFlowView.h"
#include "views/ChildFrame.h"

#include "LongTest.h"

#include "ui/DocManager.h"
#include "ui/MDIFrameWnd.h"
#include "core/WinStyles.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Made once and never destroyed: Qt's objects must not be torn down after the program's end.
struct BenchProgram {
    explicit BenchProgram(const char* name)
    {
        folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
        // The folder goes when the program ends; the objects in it are left to the system.
        static const std::filesystem::path removed = folder;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        std::filesystem::create_directories(folder / "c" / "tests");
        setenv("VAMBER_SETTINGS", (folder / "settings.db").c_str(), 1);
        setenv("VAMBER_DRIVE_C", (folder / "c").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char program[] = "bench";
        static char* argv[] = {program, nullptr};
        qt = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        app = std::make_unique<CVamberApp>();
        app->SetRegistryKey("Kelm");
        app->m_dVolumeCoefEx = 1.0;
        auto* patient = new CPatientData;
        patient->m_strLastName = "Bench";
        patient->m_strFirstName = "Test";
        app->SetPatient(patient); // a new exercise test copies the current patient
        main = new CMDIFrameWnd;
        main->LoadFrame(128);
        main->ShowWindow(SW_SHOW);
        app->m_pMainWnd = main;
        docTemplate = new CTorviDocTemplate(129, RUNTIME_CLASS(CDocOnlineTest), RUNTIME_CLASS(CChildFrame),
                                            RUNTIME_CLASS(CBaseFlowView));
        AfxGetDocManager()->AddDocTemplate(docTemplate);
        breaths = LongTest();
    }
protected:
    // Never destroyed (see above); the benchmarks derive their fixtures from it.
    ~BenchProgram() = default;

public:

    // Breaths from..to of the long test into a breath map.
    void AddBreaths(CFullBreathMap& map, size_t from, size_t to) const
    {
        for (size_t i = from; i < to && i < breaths.size(); ++i) {
            double record[SimBreath::RecordSize];
            breaths[i].ToRecord(record);
            CSample sample(record);
            map.AddSample(sample);
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<CVamberApp> app;
    CMDIFrameWnd* main = nullptr;
    CDocTemplate* docTemplate = nullptr;
    std::vector<SimBreath> breaths;
};
