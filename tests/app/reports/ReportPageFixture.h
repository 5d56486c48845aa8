// A finished laboratory test from the breath generator (rest, warm-up, a ramp in one-minute
// stages, recovery) with its thresholds searched, its oxygen debt and predicted values computed and
// spirometry values from the spirometry program; its report pages printed through the recording
// target (every text with the coordinates of its call) or into a PDF read back with pdftotext.
#pragma once

#include "../documents/ExerciseFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "views/TableView.h"

#include "BreathGenerator.h"
#include "parameters/SingleParam.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"
#include "ui/PrintInfo.h"

#include "PdfPage.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// One text of a page: where it was printed and in which font ("Font height weight ... face").
struct PrintedText {
    int x = 0, y = 0;
    CString text;
    CString font;
};

// The texts of a recording, in order; a text drawn into a rectangle (the grid printer's cells)
// stands at the rectangle's top-left corner, without the blanks that keep it off the lines.
inline std::vector<PrintedText> PrintedTexts(const std::vector<CString>& log)
{
    static const std::regex textOut(R"re(^TextOut \((-?\d+),(-?\d+)\) "(.*)"$)re");
    static const std::regex drawText(R"re(^DrawText \((-?\d+),(-?\d+),-?\d+,-?\d+\) " *(.*?) *"$)re");
    std::vector<PrintedText> texts;
    CString font;
    for (const CString& line : log) {
        if (line.Left(5) == "Font ") {
            font = line;
            continue;
        }
        std::cmatch m;
        if (std::regex_match(line.GetString(), m, textOut) || std::regex_match(line.GetString(), m, drawText))
            texts.push_back({std::atoi(m[1].str().c_str()), std::atoi(m[2].str().c_str()), m[3].str().c_str(), font});
    }
    return texts;
}

// A word of a PDF page as pdftotext -bbox gives it, in report units (1/100 inch).
struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// The words of a PDF's first page; nothing when pdftotext is not installed.
inline std::optional<std::vector<PdfWord>> PdfWords(const std::string& path)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        return std::nullopt;
    const std::string out = path + ".html";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/pdftotext", "pdftotext", "-bbox", "-f", "1", "-l", "1", path.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const std::vector<BYTE> bytes = ReadBytes(out);
    const std::string html(bytes.begin(), bytes.end());
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    const double unit = 100.0 / 72.0; // points to report units
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        std::string text = m[5].str();
        for (auto [entity, ch] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
            for (size_t p; (p = text.find(entity)) != std::string::npos;)
                text.replace(p, std::strlen(entity), ch);
        words.push_back({text, std::stod(m[1]) * unit, std::stod(m[2]) * unit, std::stod(m[3]) * unit,
                         std::stod(m[4]) * unit});
    }
    return words;
}

class ReportPageFixture : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        StartTemplates(App());
        // The results table shows the time, HR, VE, RER, VO2, VCO2 and the load: it fits a page.
        CString columns('0', ONLINE_PARAM_COUNT);
        for (int p : {1, 4, 6, 7, 14, 15, 19})
            columns.SetAt(p, '1');
        App().m_strViewableParams = columns;
        App().m_strParamsConfig = "";
        NewReportTest();
    }
    // A new test of the patient, with its conditions, date and finish reason; not yet measured.
    void NewReportTest()
    {
        doc = NewTest();
        ASSERT_TRUE(doc);
        doc->m_pPatient->m_dateOfBirth = COleDateTime(1970, 3, 4, 0, 0, 0);
        doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
        doc->m_pTestData->SetTestDate(COleDateTime(2026, 12, 17, 9, 5, 0));
        doc->m_pTestData->m_strFinishReason = "Leg fatigue";
        table = nullptr;
        for (CView* view : doc->GetViews())
            if (auto* t = dynamic_cast<CTableView*>(view))
                table = t;
    }
    // The generated test; with 'thresholds' its AT and RCP are searched as the threshold mode does,
    // with 'predicted' its predicted values computed.
    void Generate(bool thresholds = true, bool predicted = true)
    {
        SimSubject subject;
        subject.restingRER = 0.97; // RER passes 1.0 just above the VT, as the AT criteria expect
        SimExerciseProtocol protocol;
        protocol.rampSeconds = 720;
        CBreathGenerator generator(protocol, subject, SimAmbient{}, 0.01, 4);
        std::vector<CPhase> phases{ConstantPhase(int(protocol.restSeconds), 0), ConstantPhase(int(protocol.warmUpSeconds), 25)};
        for (int t = 0; t < int(protocol.rampSeconds); t += 60)
            phases.push_back(ConstantPhase(60, int(protocol.warmUpLoad + protocol.rampWattsPerMinute * (t + 60) / 60)));
        phases.push_back(ConstantPhase(int(protocol.recoverySeconds), 0));
        doc->m_pPhaseData->SetProjectedPhases(phases);
        doc->m_pPhaseData->SetProgramName("Ramp 25 W/min");
        AddGeneratedBreaths(*doc->m_pFullBreathMap, generator.Generate());
        if (thresholds) {
            doc->FindAT();
            doc->FindRCP();
        }
        // The test is over: its charts are scaled to all of it.
        App().m_nState |= VS_RESULTS;
        doc->RebuildChartData();
        doc->m_nTableRowsShown = 0;
        doc->UpdateAllViews(nullptr, HINT_CHANGED);
        doc->ComputeOxygenDebt();
        if (predicted)
            doc->ComputePredictedValues();
    }
    // A value the spirometry program handed over: parameter 'index' of test 'testId'.
    void SetSpiroValue(const char* testId, int index, double value)
    {
        CTestTemplate* t = App().GetTestTemplateMap()->Get(testId);
        ASSERT_TRUE(t);
        CSingleParam p(t->GetParamName(index), value, COleDateTime(2026, 12, 1, 8, 0, 0));
        doc->m_pTestData->m_namedValues.SetBVParam(&p);
    }
    // A page printed through the recording target on an A4 sheet at 100 dots per inch (one dot a
    // report unit), with the body below a header at 'top'; the texts, and the body's new top.
    template <class Print>
    std::vector<PrintedText> Record(Print print, bool portrait = true, int top = 130, int* newTop = nullptr)
    {
        log.clear();
        CDC dc;
        dc.SetRecorder(&log);
        dc.SetRecordState(true);
        const CSize page = portrait ? CSize(827, 1169) : CSize(1169, 827);
        dc.SetVirtualDevice(page, 100);
        CPrintInfo info;
        info.m_rectDraw = CRect(0, top, page.cx, page.cy - 40);
        print(dc, info);
        if (newTop)
            *newTop = info.m_rectDraw.top;
        return PrintedTexts(log);
    }
    // A page printed into a PDF at 300 dpi with the report's mapping (100 units per inch); the file
    // is also kept beside the build for looking at.
    template <class Print>
    bool Pdf(const std::string& name, Print print, bool portrait = true)
    {
        path = m_drive.file(name);
        const bool written = PrintPdfPage(path, portrait ? QPageLayout::Portrait : QPageLayout::Landscape, [&](CDC& dc) {
            dc.SetMapMode(MM_ISOTROPIC);
            dc.SetWindowExt(100, 100);
            dc.SetViewportExt(300, 300);
            CPrintInfo info;
            info.m_rectDraw = portrait ? CRect(0, 130, 827, 1129) : CRect(0, 130, 1169, 787);
            print(dc, info);
        });
#ifdef VAMBER_TEST_OUTPUT_DIR
        std::filesystem::create_directories(std::string(VAMBER_TEST_OUTPUT_DIR) + "/report-pages");
        std::filesystem::copy_file(path, std::string(VAMBER_TEST_OUTPUT_DIR) + "/report-pages/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
#endif
        return written;
    }
    // The first text that equals 'text'; a text at (-1, -1) when there is none.
    static PrintedText Find(const std::vector<PrintedText>& texts, const CString& text)
    {
        for (const PrintedText& t : texts)
            if (t.text == text)
                return t;
        return {-1, -1, text, CString()};
    }
    static bool Has(const std::vector<PrintedText>& texts, const CString& text) { return Find(texts, text).x != -1; }
    // The text printed at (x, y); empty when none.
    static CString At(const std::vector<PrintedText>& texts, int x, int y)
    {
        for (const PrintedText& t : texts)
            if (t.x == x && t.y == y)
                return t.text;
        return CString();
    }

    CDocOnlineTest* doc = nullptr;
    CTableView* table = nullptr;
    std::vector<CString> log;
    std::string path;
};
