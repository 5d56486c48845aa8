// The print configuration and the threshold-plot choice, driven as a user would.
#include "../OptionsFixture.h"

#include "shell/dialogs/DlgPrintConfiguration.h"
#include "views/dialogs/DlgTresholdsPresentationConfiguration.h"

#include "../../../../resources/Vamber/resource.h"

#include "controls/CheckDragListBox.h"

#include <QTest>

namespace {

// Each test sets up its script before it runs the dialog, because the modal run returns only after
// a step has ended it. The helpers work on the check list of the threshold-plot dialog, so they
// are meant for steps that receive that dialog.
class PrintConfigurationTest : public OptionsTest {
protected:
    static CCheckDragListBox& List(CDialog& dialog)
    {
        // The cast to a reference throws if the control is of another class, so a changed dialog
        // template stops the test here instead of giving wrong marks.
        return dynamic_cast<CCheckDragListBox&>(*dialog.GetDlgItem(IDC_PLOTS_LIST));
    }
    // A click on the check box of line 'plot', as the space bar gives it.
    static void Toggle(CDialog& dialog, int plot)
    {
        CCheckDragListBox& list = List(dialog);
        list.SetFocus();
        list.SetCurSel(plot);
        // The key goes to the current line of the list, hence the focus and the selection first.
        // Going through the widget lets the dialog's own rules accept or refuse the mark; setting
        // the item data directly would not test them.
        QTest::keyClick(list.GetWidget(), Qt::Key_Space);
    }
    static CString Marks(CDialog& dialog)
    {
        CString marks;
        // Stops at kPlotCount and so leaves out the empty last line of the list. The result has
        // one digit per plot and compares directly with the stored configuration strings.
        for (int plot = 0; plot < CDlgTresholdsPresentationConfiguration::kPlotCount; ++plot)
            marks += List(dialog).GetItemData(plot) ? '1' : '0';
        return marks;
    }
};

TEST_F(PrintConfigurationTest, OkStoresTrimmedNamesAndTheTenBitsKeepingTheOthers)
{
    App().m_strInstName1 = "Old";
    App().m_nPrintConfiguration = 0x1000 | 0x1; // bit 12 (no check of its own), "Charts"
    // The two values differ so that the check of the stored "TombelParams" at the end can tell
    // them apart: "11" must be written, not the "01" of the other member.
    App().m_strTombelParamsOwn = "11";
    App().m_strTombelParams = "01";
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_TRUE(driver.HasFocus(IDC_PRINT_NAME1));
        EXPECT_TRUE(driver.IsVisible(IDC_PRINT_PART_STABILISATION));
        EXPECT_EQ(driver.Check(IDC_PRINT_PART_STABILISATION), UINT(BST_UNCHECKED));
        EXPECT_EQ(driver.Check(IDC_PRINT_PART_CHARTS), UINT(BST_CHECKED));
        driver.SetText(IDC_PRINT_NAME1, "  Szpital   Kliniczny  ");
        driver.SetText(IDC_PRINT_NAME2, CString('x', 61));
        // A refused OK leaves the dialog open, so the same step goes on, corrects the field and
        // tries again. The box counts add up: one after the 61 characters, two after the 5 charts.
        driver.PressOk();
        EXPECT_EQ(m_boxes.Boxes().size(), 1u) << "61 characters refused";
        driver.SetText(IDC_PRINT_NAME2, CString('x', 60));
        driver.SetText(IDC_PRINT_CHARTS, "5");
        driver.PressOk();
        EXPECT_EQ(m_boxes.Boxes().size(), 2u) << "5 charts refused";
        driver.SetText(IDC_PRINT_CHARTS, "4");
        driver.SetCheck(IDC_PRINT_PART_CHARTS, false);
        driver.SetCheck(IDC_PRINT_PART_TABLE, true);
        driver.SetCheck(IDC_PRINT_PART_CO, true);
        driver.SetCheck(IDC_PRINT_PART_STABILISATION, true);
        driver.SetCheck(IDC_PRINT_COLOR, true);
        Picture(dialog, "print-configuration");
        driver.PressOk();
    });
    ASSERT_TRUE(CDlgPrintConfiguration::Run(App()));
    EXPECT_EQ(App().m_strInstName1, CString("Szpital Kliniczny"));
    EXPECT_EQ(App().m_nChartsPerPage, 4);
    EXPECT_EQ(App().m_nPrintColor, 1);
    // Starting from 0x1001, unchecking the charts clears 0x1 and the three checked parts add 0x2,
    // 0x4 and 0x200, while 0x1000 stays. This gives 0x1206. The colour check is kept in a member
    // of its own and adds no bit here.
    EXPECT_EQ(App().m_nPrintConfiguration, 0x1000 | 0x4 | 0x2 | 0x200);
    EXPECT_EQ(Stored(VamberSection::PrintConfig, "Print Configuration"), 0x1000 | 0x4 | 0x2 | 0x200);
    EXPECT_EQ(StoredText(VamberSection::PrintConfig, "Inst name 1"), CString("Szpital Kliniczny"));
    EXPECT_EQ(StoredText(VamberSection::Settings, "TombelParams"), CString("11"));
}

TEST_F(PrintConfigurationTest, OkWithoutAChangeOrCancelStoresNothing)
{
    for (int button : {IDOK, IDCANCEL}) {
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            // The two passes return false for different reasons: OK because nothing was changed,
            // Cancel although a name was typed.
            if (button == IDCANCEL)
                driver.SetText(IDC_PRINT_NAME1, "Changed");
            driver.Command(button);
        });
        EXPECT_FALSE(CDlgPrintConfiguration::Run(App()));
    }
    // The test takes -12345 as the sign that the entry was never written; a stored configuration
    // would replace it.
    EXPECT_EQ(Stored(VamberSection::PrintConfig, "Print Configuration"), -12345);
    EXPECT_EQ(App().m_strInstName1, CString());
}

TEST_F(PrintConfigurationTest, PlotChoicesMadeFromThePrintConfigurationLastOnlyWithItsOk)
{
    App().m_str9PlotATConfig = "1111111110000000000";
    // Cancel comes first on purpose. Had its choice been kept, the second pass would apply the
    // same toggles to other marks and the final string would not match.
    for (int last : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(last);
        ModalScript script;
        script
            .Then([&](CDialog&, DialogDriver& driver) {
                // The plot dialog opens inside this click, so the second step runs to its end
                // before the next line closes the print configuration.
                driver.Click(IDC_PRINT_NINE_PLOTS);
                driver.Command(last);
            })
            .Then([&](CDialog& plots, DialogDriver& driver) {
                Toggle(plots, 0);
                Toggle(plots, 18);
                driver.PressOk();
            });
        CDlgPrintConfiguration::Run(App());
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(App().m_str9PlotATConfig, CString("0111111110000000001"));
    EXPECT_EQ(StoredText(VamberSection::PrintConfig, "9 Plot AT Raport Configuration"),
              CString("0111111110000000001"));
}

TEST_F(PrintConfigurationTest, NinePlotsExactlyATenthIsRefusedAndEightAreNotEnough)
{
    CString config = "11111111100000000000"; // the default, one character too long
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(List(dialog).GetCount(), CDlgTresholdsPresentationConfiguration::kPlotCount + 1);
        CString text;
        List(dialog).GetText(0, text);
        EXPECT_EQ(text, CString("VO2 - (WATT)"));
        List(dialog).GetText(9, text);
        EXPECT_EQ(text, CString("EQO2, EQCO2, PEO2, PECO2 - (VO2)"));
        List(dialog).GetText(17, text);
        EXPECT_EQ(text, CString("EQCO2, PECO2, VD/VT, BF - (Time)"));
        List(dialog).GetText(19, text);
        EXPECT_TRUE(text.IsEmpty()) << "an empty last line";
        Picture(dialog, "threshold-plots");

        // Plots 0 to 8 are marked, so this would be the tenth: a box appears and the mark stays
        // off.
        Toggle(dialog, 12);
        EXPECT_EQ(m_boxes.LastText(), CString("Exceed acceptable params count."));
        EXPECT_EQ(Marks(dialog), CString("1111111110000000000"));
        Toggle(dialog, 3); // eight: allowed while clicking
        EXPECT_EQ(m_boxes.Boxes().size(), 1u);
        // Eight marks pass while clicking but not at OK, which keeps the dialog open. Marking plot
        // 12 then makes nine again, and the second OK is accepted.
        driver.PressOk();
        EXPECT_EQ(m_boxes.LastText(), CString("Too few marked plots. Mark 9 plots."));
        Toggle(dialog, 12);
        driver.PressOk();
    });
    CDlgTresholdsPresentationConfiguration dialog(&config);
    dialog.SetLimits(9, 9);
    // With both limits at nine, a swap has to pass through eight marks. Without this flag
    // unmarking below the minimum is refused at the click, as the test with the limits 2 and 4
    // shows.
    dialog.m_bAllowFewer = TRUE;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Plot 3 is off, plot 12 is on, and the surplus twentieth character is gone.
    EXPECT_EQ(config, CString("1110111110001000000"));
}

TEST_F(PrintConfigurationTest, ExtraChartsBetweenTwoAndFourWithTheMarkedCountInTheTitle)
{
    CString config = "11";
    CString title;
    title.LoadString(IDS_EXTRA_PLOTS_TITLE);
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, CString("Report AT - 2 plot view"));
        Toggle(dialog, 0); // one left: fewer than two are not allowed while clicking
        EXPECT_EQ(Marks(dialog), CString("1100000000000000000"));
        // Plots 5 and 6 bring the count from two to the maximum of four; plot 7 is refused, so the
        // title stays at 4.
        Toggle(dialog, 5);
        Toggle(dialog, 6);
        Toggle(dialog, 7);
        EXPECT_EQ(m_boxes.LastText(), CString("Exceed acceptable params count."));
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, CString("Report AT - 4 plot view"));
        driver.PressOk();
    });
    CDlgTresholdsPresentationConfiguration dialog(&config);
    dialog.SetLimits(2, 4);
    dialog.SetTitle(title);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The two-character input comes back at full length, one digit for each of the 19 plots.
    EXPECT_EQ(config, CString("1100011000000000000"));

    // Below the minimum from the start: OK names both limits.
    CString one = "1";
    ModalScript again;
    again.Then([&](CDialog&, DialogDriver& driver) {
        driver.PressOk();
        EXPECT_EQ(m_boxes.LastText(), CString("Please mark params count between 2 a 4"));
        driver.PressCancel();
    });
    CDlgTresholdsPresentationConfiguration low(&one);
    low.SetLimits(2, 4);
    EXPECT_EQ(low.DoModal(), IDCANCEL);
    // Cancel leaves the caller's string untouched, not even filled up to the full length.
    EXPECT_EQ(one, CString("1"));
}

TEST_F(PrintConfigurationTest, SingleChoiceKeepsExactlyOnePlotMarked)
{
    CString config = "1000000000000000000000";
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        // The repeated 4 clicks the plot that is already marked, which must stay marked; 18 and 0
        // are the last and the first plot.
        for (int plot : {4, 4, 18, 0}) {
            Toggle(dialog, plot);
            CString expected('0', CDlgTresholdsPresentationConfiguration::kPlotCount);
            expected.SetAt(plot, '1');
            EXPECT_EQ(Marks(dialog), expected) << plot;
        }
        Toggle(dialog, 7);
        driver.PressOk();
    });
    CDlgTresholdsPresentationConfiguration dialog(&config);
    dialog.m_bSingleChoice = TRUE;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(config, CString("0000000100000000000"));
    // Choosing another plot moves the mark instead of exceeding a limit, so no message appears.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

} // namespace
