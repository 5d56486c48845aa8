// The evaluation of the lab day's bicycle test, driven as a technician does it: the thresholds
// found by Results > Finding AT/RCP against the generated subject's known VT and RCP, the AT moved
// by hand on the threshold chart, the summary and the CPET table of the report; the report printed
// to a PDF file and paged through in the print preview; the test saved, closed and opened again
// with the same rows, thresholds and report.
#include "EvaluationDay.h"

#include <regex>

namespace {

constexpr int kSpeedUp = 40;
// The time of the results table's first row, on the first table page.
const std::string kFirstRow = "00:00:15";

TEST_F(EvaluationDay, ABicycleTestIsEvaluatedPrintedAndReopened)
{
    Plug(kUnitCom, ThresholdUnit(kSpeedUp));
    CSimHost& bicycle = Plug(kErgometerCom, std::make_unique<CMonark839Device>());
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    LabUser& user = StartProgram();
    SetUpDevices(51);
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();
    EnterPatient();

    // The test: the patient rests until the bicycle's warm-up, follows its ramp, recovers with it;
    // an event entered on the way.
    CVamberDoc* doc = StartTest(Programme(kSpeedUp));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] {
        const std::vector<double> set = BicycleLoads(bicycle);
        return std::find(set.begin(), set.end(), Protocol().warmUpLoad) != set.end();
    }));
    m_breaths->Begin();
    ASSERT_TRUE(UiPump::RunUntil([&] { return m_breaths->WarmUpAt() >= 0; }));
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= m_breaths->PatientTime(400); },
                                 std::chrono::seconds(90)));
    {
        ModalScript event;
        event.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_EVENT_NAME, "Dizziness");
            driver.PressOk();
        });
        ASSERT_TRUE(user.Choose({"Test", "Insert Event..."})) << user.Why();
        EXPECT_TRUE(event.Done());
    }
    ASSERT_TRUE(UiPump::RunUntil([&] {
        const std::vector<double> set = BicycleLoads(bicycle);
        const auto top = std::max_element(set.begin(), set.end());
        return top != set.end() && *top > Subject().rcpLoad && std::find(top, set.end(), Protocol().warmUpLoad) != set.end();
    }, std::chrono::seconds(60))) << ::testing::PrintToString(BicycleLoads(bicycle)) << " " << BoxTexts().GetString();
    // The patient lets go some breaths after the bicycle: the exercise the program evaluates ends
    // with the bicycle's ramp, before the patient's recovery.
    const double recoveryLoad = LastRowTime(*doc);
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= recoveryLoad + 20; }));
    m_breaths->Recover();
    ASSERT_TRUE(UiPump::RunUntil([&] { return m_breaths->Done(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] {
        return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer && doc->m_pPhaseData->GetRealCount() > 2 &&
               user.TableRows() == Rows(*doc) + CTableView::HeaderRows;
    }));

    // 5. The thresholds searched: AT where the patient's O2 uptake reached that of the VT load, no
    // more than 30 s before and 75 s after it (the AT criteria want an RER near 1.0, which this
    // subject reaches some 30 to 60 s above the VT); RCP within 45 s of where the CO2 output reached
    // that of the RCP load. On the 25 W/min ramp: -12..+31 W and +-19 W.
    const SimSubject subject = Subject();
    const double vt = TimeOfTruth([](const SimGasExchange& g) { return g.vo2; },
                                  subject.vo2Rest + subject.vo2PerWatt * subject.vtLoad);
    const double rcp = TimeOfTruth([](const SimGasExchange& g) { return g.vco2; },
                                   Generator().SteadyState(subject.rcpLoad).vco2);
    ASSERT_GT(vt, 0);
    ASSERT_GT(rcp, vt);
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    const size_t boxes = m_boxes.Boxes().size();
    ASSERT_TRUE(user.Choose({"Results", "Finding AT/RCP"})) << user.Why();
    // The RCP search takes the largest change of the EQCO2 slope; where that falls on the last
    // rows' wobble it refuses its own candidate and says so (it does on a few of the generated
    // tests, depending on where the exercise ended). The physician then marks the RCP by hand.
    const bool rcpSearched = map.m_dwRCP != 0;
    EXPECT_EQ(m_boxes.Boxes().size(), boxes + (rcpSearched ? 0 : 1)) << BoxTexts().GetString();
    if (!rcpSearched) {
        CString refused;
        refused.LoadString(IDS_RCP_NOT_FOUND);
        EXPECT_EQ(m_boxes.LastText(), refused);
    }
    EXPECT_TRUE(doc->m_bThresholdMode);
    ASSERT_NE(Pane<CViewChartAT1>(*doc), nullptr) << "the threshold charts are shown";
    const double at = MarkTime(map.m_dwAT, map.GetATRecord());
    EXPECT_GE(at, vt - 30);
    EXPECT_LE(at, vt + 75);
    if (!rcpSearched)
        ASSERT_TRUE(InsertByHand(*doc, rcp, ID_CHART_INSERT_RCP)) << "the chart offers Insert RCP";
    EXPECT_NEAR(MarkTime(map.m_dwRCP, map.GetRCPRecord()), rcp, 45);
    Picture("lab-day-thresholds");

    // The AT moved by hand to the VT: the mouse over the first threshold chart, "Insert AT".
    ASSERT_TRUE(InsertByHand(*doc, vt, ID_CHART_INSERT_AT)) << "the chart offers Insert AT";
    const double moved = MarkTime(map.m_dwAT, map.GetATRecord());
    EXPECT_NEAR(moved, vt, 5) << "the breath nearest the VT";
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(user.Choose({"Results", "Finding AT/RCP"})) << user.Why();
    EXPECT_FALSE(doc->m_bThresholdMode);

    // 6. The report: every part of an exercise test checked in the print configuration, printed
    // to a PDF file through the print dialog.
    ConfigureReport({IDC_PRINT_PART_CHARTS, IDC_PRINT_PART_TABLE, IDC_PRINT_PART_ADDITIONAL, IDC_PRINT_PART_EVENTS,
                     IDC_PRINT_PART_COMMENT, IDC_PRINT_PART_AT_REPORT, IDC_PRINT_PART_EXTRA_CHARTS});
    std::filesystem::create_directories(HostPath("C:\\reports"));
    const std::string live = PrintToPdf("C:\\reports\\live.pdf");
    const std::string text = PdfText(live);
    const std::vector<std::string> pages = Pages(text);
    std::ofstream(m_dir.file("live.txt")) << text;
    std::ofstream(std::string(VAMBER_TEST_OUTPUT_DIR) + "/lab-day-live.txt") << text;
    ASSERT_GE(pages.size(), 8u) << text;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_NE(pages[p].find("Anna Nowak"), std::string::npos);
        EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1) + " / " + std::to_string(pages.size())), std::string::npos);
    }
    // Each part on its page(s), in the configuration's order.
    const std::vector<std::string> parts = {"Time",  kFirstRow, "Resting phase mean values", "EVENTS:",
                                            "Comment:", "Ergospirometry test report", "Report AT - 9 plot view",
                                            "Determine AT views"};
    size_t from = 0;
    for (const std::string& part : parts) {
        size_t page = from;
        while (page < pages.size() && pages[page].find(part) == std::string::npos)
            ++page;
        EXPECT_LT(page, pages.size()) << "no page with \"" << part << "\" from page " << from + 1;
        from = std::min(page, pages.size() - 1);
    }
    EXPECT_NE(text.find("Pracownia Wysilkowa"), std::string::npos);
    EXPECT_NE(text.find("Dizziness"), std::string::npos);
    EXPECT_NE(text.find("Anareobic treshold values:"), std::string::npos);
    EXPECT_EQ(text.find("Didn't calculated"), std::string::npos) << "every threshold and the oxygen debt reported";
    {
        // The summary's AT line shows the table's AT row (the averaged row holding the AT) as the
        // results table shows it; the CPET table's AT column the AT's own O2 uptake.
        const long row = user.Table()->m_nAtRow + CTableView::HeaderRows;
        ASSERT_GE(row, CTableView::HeaderRows);
        const std::string time = Cell(user, row, "Time");
        ASSERT_FALSE(time.empty());
        CString vo2;
        vo2.Format("%.2f", map.GetATRecord().GetParamValue(CVamberDoc::P_VO2));
        const size_t summary = text.find("Anareobic treshold values:");
        ASSERT_NE(summary, std::string::npos);
        EXPECT_NE(text.find(time, summary), std::string::npos) << time;
        const std::regex cpetVO2(R"(VO2 \(l/min\) +([0-9.]+) +([0-9.]+))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, cpetVO2)) << "the CPET table's VO2 line";
        EXPECT_EQ(m[2].str(), vo2.GetString()) << "the CPET table's AT column";
    }
    for (int p = 1; p <= int(pages.size()); ++p)
        PdfPagePicture(live, p, std::string(VAMBER_TEST_OUTPUT_DIR) + "/lab-day-report-" + std::to_string(p) + ".png");

    // The print preview: as many pages as the PDF, paged through to the last one by its Next Page
    // button, each page pictured; then closed.
    ASSERT_TRUE(user.Choose({"File", "Print Preview"})) << user.Why();
    CPreviewWnd* preview = CPreviewWnd::Active();
    ASSERT_NE(preview, nullptr) << BoxTexts().GetString();
    EXPECT_EQ(preview->GetPageCount(), int(pages.size()));
    preview->MoveWindow(0, 0, 900, 1000);
    for (int page = 1; page <= preview->GetPageCount(); ++page) {
        EXPECT_EQ(preview->GetCurrentPage(), page);
        UiPump::Pump();
        preview->GetWidget()->grab().toImage().save(
            QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/lab-day-preview-" + std::to_string(page) + ".png"));
        preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    }
    EXPECT_EQ(preview->GetCurrentPage(), preview->GetPageCount()) << "no page after the last";
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    UiPump::Pump();
    EXPECT_EQ(CPreviewWnd::Active(), nullptr);

    // 7. Saved, closed, opened again from its file.
    const int rows = Rows(*doc);
    const int breaths = map.GetBreathCount();
    std::vector<double> times;
    for (int r = 0; r < rows; ++r)
        times.push_back(map.GetParamValue(r, CVamberDoc::P_TIME));
    const CRecord atRecord = map.GetATRecord(), rcpRecord = map.GetRCPRecord();
    const CString path = doc->GetPathName();
    ASSERT_TRUE(user.Choose({"File", "Save"})) << user.Why();
    ASSERT_TRUE(user.Choose({"File", "Close"})) << user.Why();
    ASSERT_EQ(OpenDocuments(), 0) << BoxTexts().GetString();
    OpenFile(path);
    CVamberDoc* again = ActiveTest();
    ASSERT_NE(again, nullptr) << BoxTexts().GetString();
    CFullBreathMap& reopened = *again->m_pFullBreathMap;
    EXPECT_EQ(reopened.GetBreathCount(), breaths);
    // The reopened test averages its rows as the live test did at its end, each real phase from
    // its start: the same rows at the same times.
    ASSERT_EQ(Rows(*again), rows);
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(reopened.GetParamValue(r, CVamberDoc::P_TIME), times[size_t(r)]) << "row " << r;
    ASSERT_TRUE(reopened.m_dwAT && reopened.m_dwRCP);
    for (int p : {int(CVamberDoc::P_TIME), int(CVamberDoc::P_VO2), int(CVamberDoc::P_VCO2), int(CVamberDoc::P_HR)}) {
        EXPECT_EQ(reopened.GetATRecord().GetParamValue(p), atRecord.GetParamValue(p)) << p;
        EXPECT_EQ(reopened.GetRCPRecord().GetParamValue(p), rcpRecord.GetParamValue(p)) << p;
    }
    // The report of the reopened test, printed once its table shows every row as the user sees
    // it, is the first report word for word: the same rows, thresholds, events, comment and test
    // date, and the header's page count one number for the whole report. Nothing on the pages
    // tells when they were printed or from which file, so nothing may differ.
    ASSERT_TRUE(UiPump::RunUntil([&] { return user.TableRows() == Rows(*again) + CTableView::HeaderRows; }));
    const std::string second = PdfText(PrintToPdf("C:\\reports\\reopened.pdf"));
    std::ofstream(m_dir.file("reopened.txt")) << second;
    std::ofstream(std::string(VAMBER_TEST_OUTPUT_DIR) + "/lab-day-reopened.txt") << second;
    const std::vector<std::string> reprinted = Pages(second);
    ASSERT_EQ(reprinted.size(), pages.size()) << second;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_NE(reprinted[p].find("Page " + std::to_string(p + 1) + " / " + std::to_string(pages.size())), std::string::npos);
        EXPECT_EQ(Words(reprinted[p]), Words(pages[p]));
    }
    EXPECT_NE(second.find(kFirstRow), std::string::npos) << "the reopened table's rows printed";
}

} // namespace
