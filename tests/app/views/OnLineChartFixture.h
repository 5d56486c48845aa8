// A laboratory test whose window holds the online and flow-volume chart panes (pane 1 a flow-volume
// chart, panes 2 and 4 online charts, pane 3 a test chart), and online samples that the tests
// write into the test's container themselves.
#pragma once

#include "ChartFixture.h"

#include "measure/rows/ChartOnLineData.h"
#include "patient/PatientData.h"
#include "views/SpirometryResults.h"
#include "views/ViewChartFV.h"
#include "views/ViewChartOnLine.h"

#include "core/Paths.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef VAMBER_TEST_OUTPUT_DIR
#define VAMBER_TEST_OUTPUT_DIR "."
#endif

inline std::string PictureFile(const std::string& name) { return std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name; }

// The recorded 'call' lines drawn with the pen of that width, colour and style (a recording with
// its pens, see OnLineChartTest::RecordWithPens).
inline std::vector<CString> CallsWithPen(const std::vector<CString>& log, const char* call, int width, COLORREF colour,
                                         int style = PS_SOLID)
{
    CString pen;
    pen.Format("Pen %d %d %06X", style, width, unsigned(colour));
    const std::string prefix = std::string(call) + " ";
    std::vector<CString> found;
    bool inPen = false;
    for (const CString& line : log) {
        const std::string text(line.GetString());
        if (text.rfind("Pen ", 0) == 0)
            inPen = text == pen.GetString();
        else if (inPen && text.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

// One online sample: flow, volume, FO2, FCO2 at time t.
inline void AddOnLineSample(CChartOnLineData& data, double t, double flow, double volume, double fo2, double fco2)
{
    auto* sample = new COnLineSample;
    sample->SetValue(COnLineSample::Flow, float(flow));
    sample->SetValue(COnLineSample::Volume, float(volume));
    sample->SetValue(COnLineSample::O2, float(fo2));
    sample->SetValue(COnLineSample::CO2, float(fco2));
    sample->SetValue(COnLineSample::Time, float(t));
    data.Add(sample);
}

// Quiet breathing sampled every 'dt' seconds from 'from' for 'seconds': breaths of 4 s, flow a
// sine of 1.5 L/s, volume its integral, FO2 and FCO2 swinging against each other. Each breath's
// samples go into the breath ranges.
inline void AddBreathing(CChartOnLineData& data, double from, double seconds, double dt = 0.05)
{
    constexpr double Period = 4.0;
    const int count = int(seconds / dt);
    int breathStart = int(data.GetSize());
    int breath = int(from / Period);
    for (int i = 0; i < count; ++i) {
        const double t = from + i * dt;
        const double phase = 2 * M_PI * t / Period;
        const double flow = 1.5 * std::sin(phase);
        const double volume = 1.5 * Period / (2 * M_PI) * (1 - std::cos(phase));
        AddOnLineSample(data, t, flow, volume, 16.0 + 2.0 * std::cos(phase), 2.5 - 2.0 * std::cos(phase));
        if (int(t / Period) != breath) {
            data.m_breathRanges.Add(COnLineRange{breathStart, LONG(data.GetSize()) - 2});
            breathStart = int(data.GetSize()) - 1;
            breath = int(t / Period);
        }
    }
}

class OnLineChartTest : public ChartTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nDocViewChartCnfg = 15;
        App().m_nDocViewChartKindCnfg = 0x91; // FV1, OnLine2, Chart3, OnLine4
        m_doc = NewTest();
        ASSERT_TRUE(m_doc);
        m_chart = Pane<CViewChartOnLine2>();
        ASSERT_TRUE(m_chart);
    }

    // A screen paint's calls with the pens and fonts selected.
    static std::vector<CString> RecordWithPens(CViewChart* chart) { return Record(chart, Width, Height, true); }

    CChartOnLineData& Data() { return m_doc->m_pFullBreathMap->GetChartOnLineData(); }

    CViewChartOnLine* m_chart = nullptr;
};

// A test of a patient with a birth date under the results folder "C:\Results\", whose
// spirometry results file the tests write before they open the test window (pane 1 and pane 3
// flow-volume charts, panes 2 and 4 online charts).
class FlowVolumeFixture : public OnLineChartTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nDocViewChartCnfg = 15;
        App().m_nDocViewChartKindCnfg = 0x99; // FV1, OnLine2, FV3, OnLine4
        App().m_strPathName = "C:\\Results\\";
        auto* patient = new CPatientData;
        patient->m_strLastName = "Nowak";
        patient->m_strFirstName = "Anna";
        patient->m_dateOfBirth = COleDateTime(1970, 3, 4, 0, 0, 0);
        App().SetPatient(patient);
        const CString folder = App().GetTestFolder();
        ASSERT_FALSE(folder.IsEmpty());
        // The patient's folder: the test folder without its "Vamber\".
        m_resultsFile = std::filesystem::path(Paths::ToHost(folder)).parent_path().parent_path() / "totorvi.csv";
        std::filesystem::create_directories(m_resultsFile.parent_path());
    }

    void WriteResults(const std::string& text)
    {
        std::ofstream out(m_resultsFile, std::ios::binary);
        out << text;
    }

    static std::string FixtureText(const char* name)
    {
        std::ifstream in(std::string(VAMBER_FIXTURES_DIR) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The test window made now, reading the results file as it opens.
    void OpenTest()
    {
        m_doc = dynamic_cast<CDocOnlineTest*>(New(TEST_KIND_ONLINE));
        ASSERT_TRUE(m_doc);
        m_fv = Pane<CViewChartFV1>();
        ASSERT_TRUE(m_fv);
    }

    std::filesystem::path m_resultsFile;
    CViewChartFV* m_fv = nullptr;
};
