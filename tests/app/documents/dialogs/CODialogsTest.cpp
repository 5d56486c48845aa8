// The cardiac-output test's dialogs driven as a user would: the blood values (231), the filling of
// the bag on the virtual clock (242), and the choice of the rebreathing phase (239).
#include "documents/dialogs/DlgChooseRBPhase.h"
#include "documents/dialogs/DlgGasConcentration.h"
#include "documents/dialogs/DlgSetActualValues.h"

#include "app/documents/DocFixture.h"
#include "documents/DocCOTest.h"

#include "../../../../resources/Vamber/resource.h"
#include "support/UiPump.h"

#include "core/Clock.h"
#include "ui/ProgressCtrl.h"
#include "ui/UiHooks.h"

namespace {

// A result that is neither IDOK nor IDCANCEL. The handler in Run returns it every time, yet the
// tests get IDOK or IDCANCEL from DoModal, so a dialog that has ended itself reports its own
// result and not this one.
constexpr INT_PTR kStillOpen = -5;

class CODialogsTest : public DocFixture {
protected:
    // Runs 'dialog' with 'drive' as the user; DoModal's result.
    INT_PTR Run(CDialog& dialog, const std::function<void(CDialog&, DialogDriver&)>& drive)
    {
        // The handler stands in for the user during one DoModal. It captures 'drive' by reference
        // and is replaced by the previous handler before Run returns, so it never outlives the
        // callable it refers to.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
            DialogDriver driver(d);
            drive(d, driver);
            return kStillOpen;
        });
        const INT_PTR result = dialog.DoModal();
        UiHooks::SetModalDialogHandler(previous);
        return result;
    }
};

TEST_F(CODialogsTest, ActualValuesProposeTheUsualValuesAndHoldTheTemperatureTo30To42)
{
    // Only a female patient gets 13.8; a male one and no patient at all both get 14.9. The row
    // without a patient has to come last, because the other rows build theirs as a copy of the
    // current patient.
    const struct {
        bool patient, female;
        const char* hb;
    } proposals[] = {{true, true, "13.8"}, {true, false, "14.9"}, {false, false, "14.9"}};
    for (const auto& p : proposals) {
        if (p.patient) {
            auto* patient = new CPatientData(*App().m_pPatient);
            patient->SetFemale(p.female ? 1 : 0);
            App().SetPatient(patient);
        } else {
            App().SetPatient(nullptr);
        }
        CDlgSetActualValues dialog;
        EXPECT_EQ(IDCANCEL, Run(dialog, [&](CDialog&, DialogDriver& driver) {
                      EXPECT_EQ(driver.Text(IDC_BODY_TEMPERATURE), CString("37.0"));
                      EXPECT_EQ(driver.Text(IDC_BODY_PH), CString("7.4"));
                      EXPECT_EQ(driver.Text(IDC_HB), CString(p.hb));
                      driver.PressCancel();
                  }));
    }

    CDlgSetActualValues dialog;
    // One drive covers both attempts, since a refused OK leaves the dialog open. 29.9 lies just
    // below the lower limit and raises a box, while 42.0 is the upper limit itself and is
    // accepted. A failed ASSERT leaves only the lambda; the dialog then stays open and the IDOK
    // expected here fails too.
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog&, DialogDriver& driver) {
                  driver.SetText(IDC_BODY_TEMPERATURE, "29.9");
                  driver.PressOk();
                  ASSERT_EQ(m_answers->Boxes().size(), 1u) << "29.9 is refused";
                  driver.SetText(IDC_BODY_TEMPERATURE, "42.0");
                  driver.SetText(IDC_BODY_PH, "7.3");
                  driver.SetText(IDC_HB, "12.5");
                  driver.PressOk();
              }));
    // Still the one box from 29.9, so the second OK went through without a message.
    EXPECT_EQ(m_answers->Boxes().size(), 1u);
    double t = 0, pH = 0, hb = 0;
    dialog.GetValues(t, pH, hb);
    EXPECT_DOUBLE_EQ(t, 42.0);
    EXPECT_DOUBLE_EQ(pH, 7.3);
    EXPECT_DOUBLE_EQ(hb, 12.5);
}

TEST_F(CODialogsTest, TheFillingEndsItselfOnTheTickAfterItsTimeWithTheOutputsOff)
{
    VirtualClock clock;
    auto* doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_TRUE(doc);
    // Both outputs are on before the filling starts, otherwise their being off at the end would
    // prove nothing.
    doc->OpenCO2Valve();
    doc->SwitchOnGasSensor();
    CDlgGasConcentration dialog(doc);
    CString text;
    // The text counts in seconds and the filling time in milliseconds. The caller sets both, so 3
    // here has to match the 3000 below.
    text.Format(IDS_CO_FILLING, 3);
    dialog.SetText(text);
    dialog.SetFillingTime(3000);
    int ticks = 0;
    bool outputsOnAtTheEnd = false;
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog& d, DialogDriver& driver) {
                  EXPECT_EQ(driver.Text(IDC_GAS_TEXT), CString("Filling gas mixture (3 seconds)."));
                  // The loop stops as soon as no time remains, which is one tick before the dialog
                  // closes. The limit of 30 ticks keeps a remaining time that never falls from
                  // hanging the test.
                  while (dialog.GetRemaining() > 0 && ticks < 30) {
                      UiPump::Advance(clock, CDlgGasConcentration::kTickMs);
                      ++ticks;
                  }
                  EXPECT_EQ(driver.Text(IDC_GAS_CONCENTRATION), CString("CO2 gas concentration: 0.0"));
                  // The bar's position is in milliseconds, so a full bar stands at the whole
                  // filling time.
                  EXPECT_EQ(dynamic_cast<CProgressCtrl&>(*d.GetDlgItem(IDC_GAS_PROGRESS)).GetPos(), 3000);
                  // Read between the tick that uses up the time and the one that ends the dialog;
                  // after the next Advance the outputs are already off.
                  outputsOnAtTheEnd = doc->IsCO2ValveOn() && doc->IsGasSensorOn();
                  UiPump::Advance(clock, CDlgGasConcentration::kTickMs);
              }));
    // 3000 ms are used up in 15 ticks, as with ticks of 200 ms. The dialog closes on the
    // sixteenth.
    EXPECT_EQ(ticks, 15);
    EXPECT_TRUE(outputsOnAtTheEnd) << "the outputs stay on until the tick after the time";
    EXPECT_FALSE(doc->IsCO2ValveOn());
    EXPECT_FALSE(doc->IsGasSensorOn());

    // The first filling closed the valve, so it is opened again for the run that is stopped after
    // 1000 of its 3000 ms.
    doc->OpenCO2Valve();
    CDlgGasConcentration stopped(doc);
    stopped.SetFillingTime(3000);
    EXPECT_EQ(IDCANCEL, Run(stopped, [&](CDialog&, DialogDriver& driver) {
                  UiPump::Advance(clock, 1000);
                  driver.Click(IDCANCEL); // "STOP"
              }));
    EXPECT_TRUE(doc->IsCO2ValveOn()) << "the owner stops the filling after a STOP";
    // The test is the owner here, so it closes the valve that the stopped dialog left open.
    doc->CloseCO2Valve();
}

TEST_F(CODialogsTest, ThePhaseChoiceWantsARowClicked)
{
    CDlgChooseRBPhase dialog;
    for (double fco2 : {5.94, 6.21, 6.0})
        dialog.AddTrial(fco2);
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog&, DialogDriver& driver) {
                  CMSFlexGrid& grid = dialog.GetGrid();
                  // One header row and three trials. The trials are numbered from 1 in the order
                  // they were added, and their values are shown with one decimal, 6.21 as 6.2.
                  ASSERT_EQ(grid.GetRows(), 4);
                  EXPECT_EQ(grid.GetTextMatrix(0, 0), CString("Nr"));
                  EXPECT_EQ(grid.GetTextMatrix(0, 1), CString("FC02 [%]"));
                  EXPECT_EQ(grid.GetTextMatrix(3, 0), CString("3"));
                  EXPECT_EQ(grid.GetTextMatrix(2, 1), CString("6.2"));
                  // No row has been clicked yet, so OK brings the message and the dialog stays
                  // open for the next steps.
                  driver.PressOk();
                  ASSERT_EQ(m_answers->Boxes().size(), 1u);
                  EXPECT_EQ(m_answers->LastText(), CString("Check RB phase to count params, by clicking on choosen line."));
                  // OnClick takes no row, so the current row has to be set first to say where the
                  // click falls.
                  grid.SetRow(0);
                  grid.OnClick();
                  driver.PressOk();
                  EXPECT_EQ(m_answers->Boxes().size(), 2u) << "the header is no phase";
                  grid.SetRow(2);
                  grid.OnClick();
                  driver.PressOk();
              }));
    // The choice is an index into the added trials, counted from 0: grid row 2 less the header is
    // trial 1, the one with 6.21.
    EXPECT_EQ(dialog.GetChosen(), 1);
}

} // namespace
