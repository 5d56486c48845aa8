// Dialog "Taking test from device" headless, on a test-from-device document reading the simulated
// measuring unit: the range of the record number, the checks of OK, the service setting, its picture.
#include "../TakeFromDeviceFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"

#include <QImage>
#include <QWidget>

namespace {

// Checks when the "Taking test from device" dialog reads a record, what OK accepts and which
// fields can be edited. AfterTake puts a record into the simulated unit, makes a new test
// document, opens the dialog on it, takes the record and hands the open dialog to the test's own
// check. The checks press OK or Cancel, then look at the recorded message boxes and at the
// document. Tests that must act before a record is taken, or without one, call NewTest and GetTest
// themselves.
class DlgTakingTestFromDeviceTest : public TakeFromDeviceFixture {
protected:
    // A record taken, then 'check' on the open dialog.
    void AfterTake(const std::function<void(CDlgTakingTestFromDevice&, DialogDriver&)>& check)
    {
        StoreTest(0);
        doc = NewTest();
        ASSERT_TRUE(doc);
        GetTest(*doc, {[&](CDialog& dialog, DialogDriver& d) {
                    d.Click(IDC_TAKE);
                    ASSERT_TRUE(doc->HasDeviceTest()) << m_answers->LastText().GetString();
                    // The old recorder is destroyed before the new one is made; a plain assignment
                    // would build the new one while the old one still existed. With a fresh
                    // recorder, LastText is empty until the check itself causes a message.
                    m_answers.reset();
                    m_answers = std::make_unique<MessageBoxRecorder>();
                    check(static_cast<CDlgTakingTestFromDevice&>(dialog), d);
                }});
    }
    // The coefficients shown set to these and OK pressed; the dialog's message, empty when it closed.
    static void Coefficients(CDlgTakingTestFromDevice& dialog, DialogDriver& d, double volume, double o2, double co2)
    {
        dialog.SetVolumeCoefficient(volume);
        dialog.SetGasCoefficients(o2, co2);
        // Brings the controls in line with the values just set, so that OK works on them and not
        // on those of the record.
        dialog.RefreshControls();
        d.PressOk();
    }
    // The volume coefficient the test holds.
    double TestVolumeCoefficient() const
    {
        // The date is a required output and is not used.
        double volume = 0;
        COleDateTime date;
        doc->m_pTestData->GetSpiroCalib(volume, date);
        return volume;
    }

    // Set by AfterTake and null before it. Tests that do not use AfterTake declare a local 'doc'
    // of the same name, which hides this one.
    CDocTestFromDevice* doc = nullptr;
};

} // namespace

// The limits are 0.8 and 1.2 for all three coefficients. The accepted cases sit on the limits, and
// each refused case has exactly one value outside: volume 1.21, O2 0.79 or CO2 1.21.
TEST_F(DlgTakingTestFromDeviceTest, CoefficientsWithinTheirLimitsBothEndsIncluded)
{
    struct Case {
        double volume, o2, co2;
        bool accepted;
    };
    const Case cases[] = {
        {1.2, 1.0, 1.0, true},  {0.8, 0.8, 1.2, true},   {1.21, 1.0, 1.0, false},
        {1.1, 0.79, 1.0, false}, {1.1, 1.0, 1.21, false},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: 1.2, 1.0 and 1.0 give 1200 + 100
        // + 1 = 1301.
        SCOPED_TRACE(c.volume * 1000 + c.o2 * 100 + c.co2);
        AfterTake([&](CDlgTakingTestFromDevice& dialog, DialogDriver& d) {
            Coefficients(dialog, d, c.volume, c.o2, c.co2);
            EXPECT_EQ(c.accepted ? CString() : Text(IDS_IMPROVE_COEFFICIENTS), m_answers->LastText());
            // OK took the coefficients into the test, or left the test as it was.
            EXPECT_EQ(c.accepted, TestVolumeCoefficient() == c.volume);
            // A refusal leaves the dialog open, and it must be closed for GetTest to return. After
            // an accepted OK it is already closed.
            if (!c.accepted)
                d.PressCancel();
        });
        // Each case starts with a new document, so no coefficients carry over from the one before.
        AfxGetDocManager()->CloseAllDocuments(FALSE);
    }
}

// All three coefficients are out of range at 1.5, so a dialog that checked them first would show
// their message. A list holding only the ambient message proves both the order and that OK stops
// at the first failure.
TEST_F(DlgTakingTestFromDeviceTest, AmbientConditionsComeFirst)
{
    AfterTake([&](CDlgTakingTestFromDevice& dialog, DialogDriver& d) {
        dialog.SetVolumeCoefficient(1.5);
        dialog.SetGasCoefficients(1.5, 1.5);
        dialog.RefreshControls();
        d.SetText(IDC_TAKE_PRESSURE, "0");
        d.PressOk();
        EXPECT_EQ(std::vector<CString>{Text(IDS_IMPROVE_AMBIENT)}, Texts());
        // Pressure is made valid again, so the second refusal can come only from the humidity.
        d.SetText(IDC_TAKE_PRESSURE, "1000");
        d.SetText(IDC_TAKE_HUMIDITY, "0");
        d.PressOk();
        EXPECT_EQ(Text(IDS_IMPROVE_AMBIENT), m_answers->LastText());
        d.PressCancel();
    });
}

TEST_F(DlgTakingTestFromDeviceTest, RecordTenIsRefusedAndNothingIsRead)
{
    StoreTest(0);
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    size_t commandsBefore = 0;
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                // Counted once the dialog is open, so commands sent while it opened do not matter.
                commandsBefore = m_unit->Commands().size();
                d.SetText(IDC_TAKE_RECORD, "10");
                d.Click(IDC_TAKE);
                d.PressOk();
                // One message comes from Take and one from OK. Both check the record number before
                // doing anything else.
                EXPECT_EQ(2u, m_answers->Boxes().size()) << "the range message, each time";
                EXPECT_EQ(commandsBefore, m_unit->Commands().size()) << "the unit was not asked";
                d.PressCancel();
            }});
    EXPECT_FALSE(doc->HasDeviceTest());
    EXPECT_FALSE(doc->IsModified());
}

// The pressure of 0 is refused after a record has been taken, but here OK closes with it, because
// the checks apply only when there is a device test.
TEST_F(DlgTakingTestFromDeviceTest, WithoutAReadOkClosesUnchecked)
{
    CDocTestFromDevice* doc = NewTest();
    ASSERT_TRUE(doc);
    GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                d.SetText(IDC_TAKE_PRESSURE, "0");
                d.PressOk();
            }});
    EXPECT_TRUE(Texts().empty()) << "no check, no message";
    EXPECT_TRUE(doc->IsModified()) << "OK takes the (empty) test";
}

// The service setting and the service user level are needed together. The four cases are all their
// combinations, and only the last enables the date, time and coefficient fields.
TEST_F(DlgTakingTestFromDeviceTest, TheServiceTechnicianAloneCorrectsTheCalibrations)
{
    struct Case {
        int service;
        int level;
        bool enabled;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, USER_LEVEL_SERVICE, false},
                         Case{1, USER_LEVEL_SERVICE, true}}) {
        SCOPED_TRACE(c.service * 100 + c.level);
        CDocTestFromDevice* doc = NewTest();
        ASSERT_TRUE(doc);
        // After the new test, which reloads the stored settings.
        App().m_nService = c.service;
        App().m_nUserLevel = c.level;
        GetTest(*doc, {[&](CDialog&, DialogDriver& d) {
                    for (int id : {IDC_TAKE_TEST_DATE, IDC_TAKE_TEST_TIME, IDC_TAKE_VOLUME_COEF, IDC_TAKE_VOLUME_DATE,
                                   IDC_TAKE_VOLUME_TIME, IDC_TAKE_O2_COEF, IDC_TAKE_CO2_COEF, IDC_TAKE_GAS_DATE,
                                   IDC_TAKE_GAS_TIME})
                        EXPECT_EQ(c.enabled, d.IsEnabled(id)) << id;
                    // The record number, the ambient conditions and the Take button stay open to
                    // every user.
                    for (int id : {IDC_TAKE_RECORD, IDC_TAKE_TEMPERATURE, IDC_TAKE_HUMIDITY, IDC_TAKE_PRESSURE, IDC_TAKE})
                        EXPECT_TRUE(d.IsEnabled(id)) << id;
                    d.PressCancel();
                }});
        AfxGetDocManager()->CloseAllDocuments(FALSE);
    }
}

TEST_F(DlgTakingTestFromDeviceTest, Picture)
{
    // The service technician's view: "Service" stored (a new test reloads the settings).
    App().m_nService = 1;
    // FALSE stores the settings. Without it, the new test made in AfterTake would reload the old
    // service setting.
    App().SerialSettings(FALSE);
    App().m_nUserLevel = USER_LEVEL_SERVICE;
    AfterTake([&](CDlgTakingTestFromDevice& dialog, DialogDriver& d) {
        // The unit holds only record 0, and each entry of the list is followed by a comma and a
        // blank.
        EXPECT_EQ(CString("0, "), d.Text(IDC_TAKE_RECORD_LIST));
        dialog.GetWidget()->grab().toImage().save(
            QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/taking-test-from-device-dialog.png"));
        d.PressCancel();
    });
}
