// A test taken from the simulated measuring unit's memory: the record list, the take of a record
// (its conditions frames into the dialog, its breaths into the rows), an empty record, a record
// read only in part, and what OK and Cancel leave in the test.
#include "TakeFromDeviceFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"

#include "core/FileSystem.h"
#include "patient/PatientData.h"

namespace {

using TakeFromDeviceTest = TakeFromDeviceFixture;

} // namespace

// Takes records out of the simulated unit's memory through the dialog and checks what reaches the
// test. A case stores records with StoreTest, creates the document and calls GetTest with a
// function that plays the user inside the dialog. Taking a record puts its breaths into the
// document's rows while the dialog is still open; OK then keeps them and writes the conditions,
// and Cancel drops them. The last case needs no dialog and decodes two conditions frames directly.
TEST_F(TakeFromDeviceTest, TheDialogListsTheRecordsThatHoldATest)
{
    StoreTest(0);
    StoreTest(3, UNIT_RECORD_USED_ALT);
    m_unit->StoreRecord(5, {}, 0x3C); // a state the unit garbled
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    CString list;
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                list = d.Text(IDC_TAKE_RECORD_LIST);
                d.PressCancel();
            }});
    // Record 5 is left out because its state is neither of the two that mark a used record. Each
    // number is followed by a comma and a space, the last one too.
    EXPECT_EQ(CString("0, 3, "), list);
    // Leaving by Cancel must still end with the stop command as the last one the unit receives.
    EXPECT_EQ(UNIT_CMD_STOP, m_unit->Commands().back());
}

TEST_F(TakeFromDeviceTest, AFullMemoryListsEveryRecordAndItsLastIsTaken)
{
    // The list expected below is written out for ten records, 0 to 9, so it depends on kRecords
    // being 10.
    for (int i = 0; i < CMeasuringUnitDevice::kRecords; ++i)
        StoreTest(i);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                EXPECT_EQ(CString("0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "), d.Text(IDC_TAKE_RECORD_LIST));
                d.SetText(IDC_TAKE_RECORD, "9");
                d.Click(IDC_TAKE);
                d.PressOk();
            }});
    EXPECT_EQ(Text(IDS_GETTING_DATA_OK), m_answers->LastText());
    EXPECT_TRUE(doc->HasDeviceTest());
}

TEST_F(TakeFromDeviceTest, AnEmptyRecordGivesNoTest)
{
    StoreTest(0);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                // Record 1 was never stored; only record 0 holds a test.
                d.SetText(IDC_TAKE_RECORD, "1");
                d.Click(IDC_TAKE);
                EXPECT_TRUE(d.IsEnabled(IDC_TAKE));
                d.PressCancel();
            }});
    // The order counts: first the reason, then the general failure. Take stays enabled in between,
    // so the user can try another record.
    EXPECT_EQ((std::vector<CString>{Text(IDS_NO_TEST_IN_RECORD), Text(IDS_GETTING_DATA_FAILED)}), Texts());
    EXPECT_FALSE(doc->HasDeviceTest());
    EXPECT_EQ(UNIT_CMD_STOP, m_unit->Commands().back()) << "the unit leaves directory mode";
}

TEST_F(TakeFromDeviceTest, ARecordOfEitherHeaderIsTakenAndConfirmed)
{
    for (const std::uint8_t state : {UNIT_RECORD_USED, UNIT_RECORD_USED_ALT}) {
        SCOPED_TRACE(int(state));
        StoreTest(4, state);
        CDocTestFromDevice* doc = NewTest();
        ASSERT_TRUE(doc);
        GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                    d.SetText(IDC_TAKE_RECORD, "4");
                    d.Click(IDC_TAKE);
                    // Click returns only after the take has finished, so its message and the
                    // filled fields can be checked on the next lines.
                    EXPECT_EQ(Text(IDS_GETTING_DATA_OK), m_answers->LastText());
                    EXPECT_FALSE(d.IsEnabled(IDC_TAKE)) << "one record per test";
                    // The conditions frames fill the dialog.
                    EXPECT_EQ(CString("-3"), d.Text(IDC_TAKE_TEMPERATURE));
                    EXPECT_EQ(CString("71"), d.Text(IDC_TAKE_HUMIDITY));
                    EXPECT_EQ(CString("1002"), d.Text(IDC_TAKE_PRESSURE));
                    // Changed from the unit's 71 so that the check after OK can tell the dialog's
                    // value from the frame's. Temperature and pressure are confirmed as they came.
                    d.SetText(IDC_TAKE_HUMIDITY, "65");
                    d.PressOk();
                }});
        EXPECT_TRUE(doc->HasDeviceTest());
        EXPECT_EQ(int(m_unit->RecordBreaths(4).size()), doc->m_pFullBreathMap->GetBreathCounter());
        EXPECT_GT(doc->m_pFullBreathMap->GetSize(), 5);
        // Masking with both flags checks two things at once: results are present, and acquisition
        // is not on.
        EXPECT_EQ(App().m_nState & (VS_RESULTS | VS_ACQUISITION), VS_RESULTS);
        EXPECT_TRUE(doc->IsModified());

        // OK put the conditions, as confirmed, into the test.
        int temperature = 0, pressure = 0, humidity = 0;
        COleDateTime date;
        ASSERT_TRUE(doc->m_pTestData->GetAmbient(temperature, pressure, humidity, date));
        EXPECT_EQ(-3, temperature);
        EXPECT_EQ(1002, pressure);
        EXPECT_EQ(65, humidity);
        const COleDateTime start(2026, 11, 30, 10, 5, 9);
        // Each getter below overwrites the same date variable, so it has to be compared before the
        // next call.
        EXPECT_EQ(start, date);
        COleDateTime testDate;
        ASSERT_TRUE(doc->m_pTestData->GetTestDate(testDate));
        EXPECT_EQ(start, testDate);
        double volume = 0, o2 = 0, co2 = 0;
        ASSERT_TRUE(doc->m_pTestData->GetSpiroCalib(volume, date));
        EXPECT_DOUBLE_EQ(1.04, volume);
        EXPECT_EQ(COleDateTime(2026, 11, 30, 7, 52, 33), date);
        ASSERT_TRUE(doc->m_pTestData->GetGasCalib(o2, co2, date));
        EXPECT_DOUBLE_EQ(0.98, o2);
        EXPECT_DOUBLE_EQ(1.02, co2);
        EXPECT_EQ(COleDateTime(2026, 11, 30, 7, 41, 12), date);
        EXPECT_TRUE(doc->m_pFullBreathMap->IsRowCreated());
        doc->OnCloseDocument();
        // Destroys the old recorder before the new one is built. Assignment alone would build the
        // new one first, and both would exist for a moment. The second pass needs an empty
        // recorder.
        m_answers.reset();
        m_answers = std::make_unique<MessageBoxRecorder>();
    }
}

// The header tells how many frames the record sends: a read that falls silent before the last is
// refused with what arrived, nothing of it enters the test, and the record can be taken again.
TEST_F(TakeFromDeviceTest, ARecordReadOnlyInPartIsRefusedAndCanBeTakenAgain)
{
    StoreTest(2);
    const int breaths = int(m_unit->RecordBreaths(2).size());
    // Spoils one read only: the second take in the dialog succeeds without anything being reset
    // here.
    m_unit->InjectFault(CMeasuringUnitDevice::Fault::SilenceMidRecord);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    // Starts at -1, so that the 0 expected later can only come from the reading inside the dialog.
    int breathsAfterFirstTake = -1;
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                d.SetText(IDC_TAKE_RECORD, "2");
                d.Click(IDC_TAKE);
                breathsAfterFirstTake = doc->m_pFullBreathMap->GetBreathCount();
                EXPECT_TRUE(d.IsEnabled(IDC_TAKE)) << "the record may be taken again";
                d.Click(IDC_TAKE);
                EXPECT_FALSE(d.IsEnabled(IDC_TAKE));
                d.PressOk();
            }});
    CString incomplete;
    // Both counts include the two conditions frames, and the half is rounded down: of 9 breaths 4
    // arrive, so the message tells of 6 frames out of 11.
    incomplete.Format(Text(IDS_RECORD_INCOMPLETE).GetString(), 2, breaths / 2 + 2, breaths + 2);
    EXPECT_EQ((std::vector<CString>{incomplete, Text(IDS_GETTING_DATA_FAILED), Text(IDS_GETTING_DATA_OK)}), Texts());
    EXPECT_EQ(0, breathsAfterFirstTake) << "nothing of a record read in part";
    EXPECT_TRUE(doc->HasDeviceTest());
    // Breaths left over from the broken read would show here: with 9 in the record and 4 left
    // over, the counter would stand at 13.
    EXPECT_EQ(breaths, doc->m_pFullBreathMap->GetBreathCounter()) << "every breath once, from the whole read";
}

TEST_F(TakeFromDeviceTest, CancelDropsTheBreathsTaken)
{
    StoreTest(2);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    int taken = 0;
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                d.SetText(IDC_TAKE_RECORD, "2");
                d.Click(IDC_TAKE);
                // Read before Cancel, which empties the rows. It proves that there was something
                // to drop.
                taken = doc->m_pFullBreathMap->GetBreathCounter();
                d.PressCancel();
            }});
    EXPECT_EQ(int(m_unit->RecordBreaths(2).size()), taken);
    EXPECT_EQ(0, doc->m_pFullBreathMap->GetSize()) << "nothing of a record not confirmed";
    EXPECT_FALSE(doc->HasDeviceTest());
}

TEST_F(TakeFromDeviceTest, HostilePatientNamesStayUnderTheResultsFolder)
{
    auto* patient = new CPatientData(*App().m_pPatient);
    // Steps up through parent folders, with backslashes in one name and slashes in the other, so
    // both separators are covered.
    patient->m_strLastName = "..\\..\\..\\etc";
    patient->m_strFirstName = "../..";
    App().SetPatient(patient);
    StoreTest(0);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                d.Click(IDC_TAKE);
                d.PressCancel();
            }});
    const CString path = doc->GetPathName();
    // Without a path the next check would say nothing about the names, so an empty one ends the
    // test. The path is there although the dialog was cancelled.
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_TRUE(FileSystem::IsPathUnder(path, App().m_strPathName)) << path.GetString();
    // This second path may be empty; if it is set, the same rule holds for it.
    EXPECT_TRUE(doc->GetBVParamsPath().IsEmpty() || FileSystem::IsPathUnder(doc->GetBVParamsPath(), App().m_strPathName));
}

TEST(TakeFromDeviceConditions, TheTwoConditionsFramesAsTheUnitKeepsThem)
{
    // Frame 1: temperature -5, humidity 40, 1013 hPa, 2026-07-14, gas at 06:07:08, volume at 09:10;
    // frame 2: volume second 11, coefficient 0.97, O2 1.03, CO2 0.99, the start at 12:13:14.
    double first[CSample::FieldCount] = {0, 251, 40, 0x03, 0xF5, 26, 7, 14, 6, 7, 8, 9, 10, 19};
    // The coefficients are sent in hundredths, so 97 stands for 0.97.
    double second[CSample::FieldCount] = {1, 11, 0, 0, 0, 97, 0, 103, 0, 99, 12, 13, 14, 19};
    CDocTestFromDevice::RecordConditions c;
    // With no second frame, only what the first one holds in full is checked: temperature,
    // humidity, pressure and the gas calibration.
    CDocTestFromDevice::DecodeConditions(CSample(first), nullptr, c);
    // A negative temperature comes as a signed byte: 251 - 256 = -5.
    EXPECT_EQ(-5, c.temperature);
    EXPECT_EQ(40, c.humidity);
    // High byte first: 3 * 256 + 245 = 1013.
    EXPECT_EQ(1013, c.pressure);
    EXPECT_EQ(COleDateTime(2026, 7, 14, 6, 7, 8), c.gasCalibration);
    const CSample secondFrame(second);
    CDocTestFromDevice::DecodeConditions(CSample(first), &secondFrame, c);
    // Put together from both frames: the day, hour and minute are in the first, the second in the
    // other. This is why it is checked only after the second call.
    EXPECT_EQ(COleDateTime(2026, 7, 14, 9, 10, 11), c.volumeCalibration);
    EXPECT_DOUBLE_EQ(0.97, c.volumeCoef);
    EXPECT_DOUBLE_EQ(1.03, c.o2Coef);
    EXPECT_DOUBLE_EQ(0.99, c.co2Coef);
    // The start has its time in the second frame but no day of its own there; the day is the first
    // frame's.
    EXPECT_EQ(COleDateTime(2026, 7, 14, 12, 13, 14), c.testStart);
}
