// The day with the maker's patient database and spirometry program: a new patient chosen in the
// database program, the flow-volume test measured in the spirometry program, a short exercise test
// on the bicycle, the test sent to the database, closed, and taken up again from the database's
// patient. The generated test's breaths and the values the spirometry program measured are the
// oracle.
#include "PatientDatabaseDay.h"

namespace {

// What the stand-in spirometry program measures in the flow-volume test.
constexpr double kFev05 = 1.5, kFev1 = 2.5;
// Without an MVV measured, the program estimates it as 40 times the FEV1.
constexpr double kMvvPerFev1 = 40.0;

TEST_F(PatientDatabaseDay, APatientOfTheDatabaseIsTestedAndHerTestComesBackFromTheDatabase)
{
    Plug(kUnitCom, FastMeasuringUnit(40));
    Plug(kErgometerCom, std::make_unique<CMonark839Device>());
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    LabUser& user = StartProgram();
    SetUpDevices(51);
    ReadSpirometryValuesIntoTests();
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();

    // 3. The new patient, entered in the database program's window and chosen there.
    EXPECT_FALSE(user.Offers({"Test", "Take BV Params"})) << "no spirometry without a patient";
    SelectPatientFromDatabase();
    EXPECT_EQ(user.Title(), "Garrow,   Maria Zielinska");
    ASSERT_NE(App().m_pPatient, nullptr);
    const CPatientData chosen = *App().m_pPatient;
    EXPECT_EQ(chosen.m_nHeight, 168);

    // Her flow-volume test in the spirometry program.
    MeasureFlowVolume();

    // 4. A short exercise test on the bicycle, which reads her spirometry values.
    CVamberDoc* doc = StartTest(kBicycleProgramme);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }));
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 240; }, std::chrono::seconds(60)));
    ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] {
        return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer && doc->m_pPhaseData->GetRealCount() > 0 &&
               user.TableRows() == Rows(*doc) + CTableView::HeaderRows;
    }));
    {
        // The values the spirometry program measured, as the test shows them: name and value of
        // the first two entries (in the order the test keeps them).
        const std::vector<CString> shown = LastSpirometryValues();
        ASSERT_EQ(shown.size(), 8u);
        const std::vector<std::pair<CString, CString>> entries = {{shown[0], shown[1]}, {shown[3], shown[4]}};
        const auto value = [](double v) {
            CString text;
            text.Format("Value: %.2f", v);
            return text;
        };
        const std::pair<CString, CString> fev1{"Name: FEV 1", value(kFev1)}, fev05{"Name: FEV 0.5", value(kFev05)};
        EXPECT_TRUE(std::count(entries.begin(), entries.end(), fev1) == 1) << shown[0] << " " << shown[1];
        EXPECT_TRUE(std::count(entries.begin(), entries.end(), fev05) == 1) << shown[3] << " " << shown[4];
        EXPECT_TRUE(shown[6].IsEmpty()) << "two values measured: " << shown[6];
    }
    EXPECT_FALSE(user.Offers({"Database", "Save"})) << "a test just measured goes to its file first";

    // 7. Saved to its file, closed, opened again and sent to the database.
    const int liveRows = Rows(*doc);
    const std::vector<std::vector<CString>> shownLive = TableCells();
    ASSERT_GT(shownLive.size(), CTableView::HeaderRows + 8u);
    const int breaths = doc->m_pFullBreathMap->GetBreathCount();
    const CString path = doc->GetPathName();
    ASSERT_TRUE(user.Choose({"File", "Save"})) << user.Why();
    ASSERT_TRUE(user.Choose({"File", "Close"})) << user.Why();
    ASSERT_EQ(OpenDocuments(), 0) << BoxTexts().GetString();
    OpenFile(path);
    CVamberDoc* opened = ActiveTest();
    ASSERT_NE(opened, nullptr) << BoxTexts().GetString();
    const std::vector<std::vector<CString>> shownOnOpening = TableCells();
    // The table as it was shown when the test ended, row for row.
    ASSERT_EQ(Rows(*opened), liveRows);
    ASSERT_EQ(shownOnOpening.size(), shownLive.size());
    for (size_t row = 0; row < shownLive.size(); ++row)
        EXPECT_TRUE(shownOnOpening[row] == shownLive[row]) << "row " << row;
    std::unique_ptr<CDtbTest> sent = SendToDatabase();
    ASSERT_NE(sent, nullptr) << "the database program received no test";
    ASSERT_NE(sent->m_pPatient, nullptr);
    EXPECT_EQ(sent->m_pPatient->m_strLastName, "Zielinska");
    EXPECT_EQ(sent->m_pPatient->m_strFirstName, "Maria");
    EXPECT_EQ(sent->m_pPatient->m_dtBirthDate, chosen.m_dateOfBirth);
    // Her spirometry reaches the database: the breathing reserve at the peak is what the peak
    // ventilation leaves of the MVV estimated from her FEV1.
    const double peakVentilation = Sent(*sent, "Max VE Max BTPS");
    ASSERT_NE(peakVentilation, NO_VALUE);
    EXPECT_GT(peakVentilation, 5.0);
    const double mvv = kMvvPerFev1 * kFev1;
    EXPECT_NEAR(Sent(*sent, "Max Breathing Reserve"), 100.0 * (mvv - peakVentilation) / mvv, 1e-9);
    EXPECT_GT(Sent(*sent, "Max VO2"), Sent(*sent, "Rest VO2"));
    const std::vector<BYTE> firstRecord = ReadBytes(DatabaseProgram() + ".received");
    ASSERT_TRUE(user.Choose({"File", "Close"})) << user.Why();
    ASSERT_EQ(OpenDocuments(), 0) << BoxTexts().GetString();

    // Taken up again from the database: the patient of the test it keeps (not the one it would
    // give for a new choice), then her test.
    InstallFakeDatabase(DatabaseProgram(), "--stored --patient Kowal Piotr 180");
    SelectPatientFromDatabase();
    EXPECT_EQ(user.Title(), "Garrow,   Maria Zielinska");
    ASSERT_NE(App().m_pPatient, nullptr);
    EXPECT_TRUE(*App().m_pPatient == chosen);
    EXPECT_EQ(App().m_pPatient->m_nHeight, chosen.m_nHeight);
    EXPECT_EQ(App().m_pPatient->m_dWeight, chosen.m_dWeight);
    EXPECT_EQ(App().GetTestFolder(App().m_pPatient), path.Left(path.ReverseFind('\\') + 1))
        << "her test lies in her folder";
    OpenFile(path);
    CVamberDoc* again = ActiveTest();
    ASSERT_NE(again, nullptr) << BoxTexts().GetString();
    EXPECT_TRUE(TableCells() == shownOnOpening) << "the same rows as on the first opening";
    Picture("lab-day-database-reopened");
    // Every breath as measured, and the rows made of them.
    EXPECT_EQ(again->m_pFullBreathMap->GetBreathCount(), breaths);
    EXPECT_EQ(Rows(*again), liveRows);
    // Sent again, the same record.
    ASSERT_NE(SendToDatabase(), nullptr);
    EXPECT_TRUE(ReadBytes(DatabaseProgram() + ".received") == firstRecord);
}

} // namespace
