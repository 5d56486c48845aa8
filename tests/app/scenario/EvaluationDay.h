// The evaluation part of the lab day: a bicycle test breathed by a generated subject whose ramp
// passes both ventilatory thresholds, the program's threshold search against the generator's known
// thresholds, the threshold charts, the report printed to a PDF file and shown in the print preview.
#pragma once

#include "DayInTheLab.h"

#include "views/ViewChartAT.h"
#include "ui/Menu.h"
#include "ui/PreviewWnd.h"
#include "ui/PrintDialog.h"

#include <sys/wait.h>

#include <atomic>
#include <mutex>

// The generated test breathed by a patient who follows the bicycle: the generator's rest breaths
// over and over until Begin() (the bicycle's warm-up), then its warm-up and ramp (the last ramp
// breath over and over should the ramp run out) until Recover() (the bicycle's recovery load), then
// its recovery, and no more breaths. The bicycle follows its programme on the program's clock while
// the breaths come sped up, so the patient's phases start with the bicycle's, not at fixed times.
class BreathsFollowingTheBicycle : public IBreathSource {
public:
    explicit BreathsFollowingTheBicycle(CBreathGenerator generator) : m_breaths(generator.Generate())
    {
        m_warmUp = FirstOf(SimExercisePhase::WarmUp);
        m_recovery = FirstOf(SimExercisePhase::Recovery);
    }
    bool Next(UnitBreath& breath) override
    {
        std::lock_guard lock(m_lock);
        if (!m_begun && m_next == m_warmUp)
            m_next = 0; // another round of rest
        if (m_begun && m_next < m_warmUp) {
            m_next = m_warmUp;
            m_warmUpAt = m_patientSeconds;
        }
        if (!m_recovered && m_next == m_recovery)
            m_next = m_recovery - 1; // the top of the ramp held (only should the bicycle lag far behind)
        if (m_recovered && m_next < m_recovery)
            m_next = m_recovery;
        if (m_next >= m_breaths.size())
            return false;
        const size_t at = m_next++;
        breath = CGeneratedBreaths::FromBreath(m_breaths[at], at + 1 < m_breaths.size() ? &m_breaths[at + 1] : nullptr);
        m_patientSeconds += breath.durationMs / 1000.0;
        return true;
    }
    void Begin() { m_begun = true; }
    void Recover() { m_recovered = true; }
    // The patient's time at which the warm-up began (the breaths' time since the first), -1 before.
    double WarmUpAt() const
    {
        std::lock_guard lock(m_lock);
        return m_warmUpAt;
    }
    bool Done() const
    {
        std::lock_guard lock(m_lock);
        return m_next >= m_breaths.size();
    }
    // The generator's time 'generated' of the warm-up or the ramp on the patient's time of this test.
    double PatientTime(double generated) const
    {
        return WarmUpAt() + generated - m_breaths[m_warmUp].start.Seconds();
    }
    const std::vector<SimBreath>& Generated() const { return m_breaths; }

private:
    size_t FirstOf(SimExercisePhase phase) const
    {
        size_t at = 0;
        while (at < m_breaths.size() && m_breaths[at].phase != phase)
            ++at;
        return at;
    }

    const std::vector<SimBreath> m_breaths;
    size_t m_warmUp = 0, m_recovery = 0;
    mutable std::mutex m_lock;
    std::atomic<bool> m_begun{false}, m_recovered{false};
    size_t m_next = 0;
    double m_patientSeconds = 0;
    double m_warmUpAt = -1;
};

class EvaluationDay : public DayInTheLab {
protected:
    // The generated test: rest 2 min, warm-up 2 min at 25 W, a 25 W/min ramp for 12 min (up to
    // 325 W, past the VT at 150 W and the RCP at 225 W) and 1 minute of recovery. The bicycle's ramp
    // ends a minute earlier, at 300 W, so that the patient never waits at the top of the ramp
    // (constant breaths there would bend the EQCO2 course like an RCP).
    static SimExerciseProtocol Protocol()
    {
        SimExerciseProtocol protocol;
        protocol.restSeconds = 120;
        protocol.warmUpSeconds = 120;
        protocol.warmUpLoad = 25;
        protocol.rampWattsPerMinute = 25;
        protocol.rampSeconds = 720;
        protocol.recoverySeconds = 60;
        return protocol;
    }
    // A subject whose RER passes 1.0 just above the VT, as the program's AT criteria expect.
    static SimSubject Subject()
    {
        SimSubject subject;
        subject.restingRER = 0.97;
        return subject;
    }
    static CBreathGenerator Generator() { return CBreathGenerator(Protocol(), Subject(), SimAmbient{760, 22}, 0.0, 3); }
    // The unit breathing that test 'speedUp' times faster than it was breathed, its warm-up
    // started by m_breaths->Begin().
    std::unique_ptr<CMeasuringUnitDevice> ThresholdUnit(int speedUp)
    {
        CMeasuringUnitDevice::Options options;
        options.breathSpeedUp = speedUp;
        options.breathingAfterZeroing = true;
        m_breaths = std::make_shared<BreathsFollowingTheBicycle>(Generator());
        return std::make_unique<CMeasuringUnitDevice>(m_breaths, options);
    }
    // The first moment of the generated ramp at which the model's 'value' reaches 'level', on the
    // patient's time of this test.
    template <class Value>
    double TimeOfTruth(Value value, double level) const
    {
        for (const SimBreath& b : m_breaths->Generated())
            if (b.phase == SimExercisePhase::Ramp && value(b.truth) >= level)
                return m_breaths->PatientTime(b.start.Seconds());
        return -1;
    }
    // The generator's protocol as the bicycle's programme, its phases 'speedUp' times shorter (the
    // bicycle follows the programme on the program's clock, the breaths come that much faster).
    static std::vector<ProgrammePhase> Programme(int speedUp)
    {
        const SimExerciseProtocol p = Protocol();
        constexpr int top = 300;
        const auto seconds = [speedUp](double patient) { return std::max(1, int(patient / speedUp + 0.5)); };
        return {{seconds(p.restSeconds), 0, 0},
                {seconds(p.warmUpSeconds), int(p.warmUpLoad), int(p.warmUpLoad)},
                {seconds((top - p.warmUpLoad) * 60 / p.rampWattsPerMinute), int(p.warmUpLoad), top},
                // The test stops within the bicycle's recovery: the last phase, never evaluated.
                {seconds(3 * p.recoverySeconds), int(p.warmUpLoad), int(p.warmUpLoad)}};
    }
    // Options > Print Configuration: the institution and the report's parts checked by control id.
    void ConfigureReport(const std::vector<int>& parts)
    {
        ModalScript dialog;
        dialog.Then([&](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_PRINT_NAME1, "Pracownia Wysilkowa");
            for (int id : {IDC_PRINT_PART_CHARTS, IDC_PRINT_PART_TABLE, IDC_PRINT_PART_STABILISATION,
                           IDC_PRINT_PART_ADDITIONAL, IDC_PRINT_PART_EVENTS, IDC_PRINT_PART_CALORIMETRY,
                           IDC_PRINT_PART_COMMENT, IDC_PRINT_PART_AT_REPORT, IDC_PRINT_PART_EXTRA_CHARTS,
                           IDC_PRINT_PART_CO})
                driver.SetCheck(id, std::find(parts.begin(), parts.end(), id) != parts.end());
            driver.PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Print Configuration..."})) << User().Why();
        EXPECT_TRUE(dialog.Done());
    }
    // File > Print, the PDF file chosen in the print dialog (a program path); the file's host path.
    std::string PrintToPdf(const CString& path)
    {
        int asked = 0;
        auto previous = UiHooks::SetPrintDialogHandler([&](CPrintDialog& dialog) {
            ++asked;
            dialog.m_pd.Flags |= PD_PRINTTOFILE;
            dialog.m_outputFile = path;
            return TRUE;
        });
        EXPECT_TRUE(User().Choose({"File", "Print..."})) << User().Why();
        UiPump::Pump();
        UiHooks::SetPrintDialogHandler(previous);
        EXPECT_EQ(asked, 1) << "the print dialog asks for the printer once";
        return HostPath(path);
    }
    // The text of a PDF, page by page as pdftotext lays it out (pages end with a form feed).
    static std::string PdfText(const std::string& pdf)
    {
        const std::string text = pdf + ".txt";
        EXPECT_EQ(Run({"/usr/bin/pdftotext", "-layout", pdf, text}), 0);
        return ReadHostFile(text);
    }
    // Page 'page' of a PDF rendered to 'png' for a person to look at.
    static void PdfPagePicture(const std::string& pdf, int page, const std::string& png)
    {
        const std::string number = std::to_string(page);
        const std::string prefix = png.substr(0, png.size() - 4);
        EXPECT_EQ(Run({"/usr/bin/pdftoppm", "-png", "-r", "60", "-singlefile", "-f", number, "-l", number, pdf, prefix}), 0);
    }
    static std::vector<std::string> Pages(const std::string& text)
    {
        std::vector<std::string> pages;
        std::istringstream in(text);
        for (std::string page; std::getline(in, page, '\f');)
            pages.push_back(page);
        if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
            pages.pop_back();
        return pages;
    }
    // The words of a text, whatever the blanks between them.
    static std::vector<std::string> Words(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }
    // The text of the results table's cell in 'row' under the heading 'column', empty without one.
    static std::string Cell(LabUser& user, long row, const char* column)
    {
        for (long c = 0; c < 40; ++c)
            if (user.Cell(0, c) == column)
                return user.Cell(row, c).Trim().GetString();
        return {};
    }
    template <class View>
    View* Pane(CVamberDoc& doc)
    {
        for (CView* view : doc.GetViews())
            if (auto* pane = dynamic_cast<View*>(view))
                return pane;
        return nullptr;
    }
    // The threshold chart over the whole test: the mouse moved to the row at time 't', then
    // 'command' ("Insert AT", "Insert RCP") chosen from the chart's context menu (false when the
    // menu did not offer it).
    bool InsertByHand(CVamberDoc& doc, double t, UINT command)
    {
        auto* chart = Pane<CViewChartAT1>(doc);
        if (!chart || chart->m_nW <= 0)
            return false;
        // The x of 't' between the samples (rows) around it.
        double x = chart->SampleToX(0);
        {
            CSingleLock lock(&App().m_csShared, TRUE);
            const CFullBreathMap& map = *doc.m_pFullBreathMap;
            int row = 1;
            while (row + 1 < map.GetSize() && map.GetParamValue(row, CVamberDoc::P_TIME) < t)
                ++row;
            const double t0 = map.GetParamValue(row - 1, CVamberDoc::P_TIME), t1 = map.GetParamValue(row, CVamberDoc::P_TIME);
            const int x0 = chart->SampleToX(row - 1), x1 = chart->SampleToX(row);
            x = x0 + (t - t0) / (t1 - t0) * (x1 - x0);
        }
        const CPoint point(chart->m_rcPlotD.left + int(x * chart->m_rcPlotD.Width() / chart->m_nW + 0.5),
                           chart->m_rcPlotD.CenterPoint().y);
        chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        // The right button makes the chart the active view, whose commands the menu offers.
        chart->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
        chart->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        CPoint screen = point;
        chart->ClientToScreen(&screen);
        bool offered = false;
        CMenu::SetTrackHook([&](CMenu& menu) -> UINT {
            offered = menu.GetMenuState(command, MF_BYCOMMAND) != UINT(-1) &&
                      !(menu.GetMenuState(command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
            return offered ? command : 0;
        });
        chart->SendMessage(WM_CONTEXTMENU, WPARAM(chart->GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
        CMenu::SetTrackHook(nullptr);
        UiPump::Pump();
        return offered;
    }
    // The time of a threshold mark's row, -1 without the mark.
    double MarkTime(DWORD flag, const CRecord& mark)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return flag ? mark.GetParamValue(CVamberDoc::P_TIME) : -1;
    }
    std::shared_ptr<BreathsFollowingTheBicycle> m_breaths;
};
