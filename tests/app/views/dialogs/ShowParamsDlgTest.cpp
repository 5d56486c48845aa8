// The parameter choice dialog in the four ways the chart and table views run it, driven as a user
// would: check boxes clicked, items dragged, buttons pressed.
#include "views/dialogs/ShowParamsDlg.h"

#include "measure/rows/OnLineParamSet.h"

#include "../../../../resources/Vamber/resource.h"
#include "../../application/CommandWindow.h"
#include "../../application/ModalScript.h"
#include "../../application/VamberAppFixture.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "utilities/StringList.h"

#include <QImage>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Parameters that an application with gas analysis does not offer, in catalogue order.
const std::vector<CString> kNotOffered = {"PEF", "PIF", "FETO2", "PETO2", "O2_IN", "TEMP_IN", "HMD_IN"};
// Their pairs at the front of a stored configuration string: the last in the catalogue first.
const CString kNotOfferedFront = "HMD_IN\n0\nTEMP_IN\n0\nO2_IN\n0\nPETO2\n0\nFETO2\n0\nPIF\n0\nPEF\n0\n";

// The tests run the dialog modally and work on it from a ModalScript step, which is set up before
// DoModal and has to close the dialog itself. Afterwards they read the outcome from the parameter
// set. The helpers translate between catalogue indexes, as the set uses them, and names in list
// order, as the user sees them.
class ShowParamsDlgTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }

    // A set with exactly the given parameters selected.
    static void Select(COnLineParamSet& set, std::initializer_list<int> indexes)
    {
        // One '0' for each catalogue parameter, so {4, 6} puts '1' at positions 4 and 6 and
        // deselects everything else.
        CString selection(CString('0', set.GetCount()));
        for (int i : indexes)
            selection.SetAt(i, '1');
        set.SetSelectionString(selection);
    }
    // The reverse of Select. The indexes come out ascending whatever order the list showed, so the
    // order of table columns has to be checked through the configuration string instead.
    static std::vector<int> Selected(const COnLineParamSet& set)
    {
        std::vector<int> selected;
        const CString selection = set.GetSelectionString();
        for (int i = 0; i < selection.GetLength(); ++i)
            if (selection[i] == '1')
                selected.push_back(i);
        return selected;
    }
    // Returns the names from top to bottom, including the empty item that ends the list.
    static std::vector<CString> Items(const CCheckDragListBox& list)
    {
        std::vector<CString> items(size_t(list.GetCount()));
        for (size_t i = 0; i < items.size(); ++i)
            list.GetText(int(i), items[i]);
        return items;
    }
    static std::vector<CString> Checked(const CCheckDragListBox& list)
    {
        std::vector<CString> checked;
        // The item data holds the check state, with 1 for checked. The names come out in list
        // order, not in the order of the clicks.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItemData(i) == 1) {
                CString name;
                list.GetText(i, name);
                checked.push_back(name);
            }
        return checked;
    }
    static int Position(const CCheckDragListBox& list, const char* name)
    {
        const std::vector<CString> items = Items(list);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == name)
                return int(i);
        // A missing name fails the test without stopping it; the caller then carries on with item
        // 0.
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    // A Qt list receives its mouse events in the viewport, so clicks and drags have to be sent
    // there and not to the list widget.
    static QWidget* Area(CCheckDragListBox& list) { return qobject_cast<QListWidget*>(list.GetWidget())->viewport(); }
    static CRect ItemRect(CCheckDragListBox& list, int item)
    {
        CRect rect;
        list.GetItemRect(item, &rect);
        return rect;
    }
    // A click on the check box of the named item, scrolled into view first.
    static void ClickBox(CCheckDragListBox& list, const char* name)
    {
        const int item = Position(list, name);
        // Scrolling comes before the rectangle is read, because the item's position depends on it.
        list.SetTopIndex(item);
        const CRect r = ItemRect(list, item);
        // The click assumes a square box at the left edge, as wide as the row is high. In a row 16
        // pixels high it lands 8 pixels from the left and 8 from the top.
        QTest::mouseClick(Area(list), Qt::LeftButton, {}, QPoint(r.left + r.Height() / 2, r.top + r.Height() / 2));
    }
    // Drags item 'from' by its text onto item 'to' (both in view).
    static void Drag(CCheckDragListBox& list, int from, int to)
    {
        const CRect a = ItemRect(list, from);
        const CRect b = ItemRect(list, to);
        // 60 pixels from the left edge is past the check box, so the press takes hold of the text
        // and does not toggle the check. Nothing is scrolled here: callers bring both items into
        // view with SetTopIndex first.
        const QPoint start(a.left + 60, a.CenterPoint().y);
        const QPoint end(b.left + 60, b.CenterPoint().y);
        QTest::mousePress(Area(list), Qt::LeftButton, {}, start);
        QTest::mouseMove(Area(list), end);
        QTest::mouseRelease(Area(list), Qt::LeftButton, {}, end);
    }
    static std::vector<CString> Names(std::initializer_list<const char*> names)
    {
        return std::vector<CString>(names.begin(), names.end());
    }

    MessageBoxRecorder m_boxes;
};

// The use as chart curves sets a minimum of one and a maximum of four. Going below the minimum or
// clicking a time column is ignored silently, while a fifth curve brings a message; in all these
// cases the checks stay as they were.
TEST_F(ShowParamsDlgTest, ChartCurvesKeepOneToFourAndNeverTheTimeColumns)
{
    COnLineParamSet set;
    Select(set, {4}); // HR
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        auto& dlg = static_cast<CShowParamsDlg&>(dialog);
        CCheckDragListBox& list = dlg.m_list;
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SHOW_PARAMS));
        EXPECT_FALSE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
        const std::vector<CString> items = Items(list);
        // The catalogue has 54 parameters and 7 are not offered, which leaves 47, plus the empty
        // end item.
        ASSERT_EQ(items.size(), 48u) << "47 offered and the end item";
        EXPECT_EQ(std::vector<CString>(items.begin(), items.begin() + 5), Names({"Sn", "Time", "Time Real", "BF", "HR"}));
        // FETCO2 stands at list position 24 although three parameters before it were left out. A
        // list position must therefore not be used as a catalogue index.
        EXPECT_EQ(items[24], CString("FETCO2")) << "PEF, PIF and FETO2 are not offered";
        EXPECT_TRUE(items.back().IsEmpty());

        ClickBox(list, "HR"); // the only curve
        EXPECT_EQ(Checked(list), Names({"HR"}));
        for (const char* time : {"Sn", "Time", "Time Real"})
            ClickBox(list, time);
        EXPECT_EQ(Checked(list), Names({"HR"}));
        EXPECT_TRUE(m_boxes.Boxes().empty());

        for (const char* more : {"VE", "VO2", "VCO2"})
            ClickBox(list, more);
        ClickBox(list, "BF"); // a fifth
        // This is the first box of the test, which shows that the refused clicks before it were
        // silent.
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.LastText(), CString("Exceed acceptable params count."));
        EXPECT_EQ(Checked(list), Names({"HR", "VE", "VO2", "VCO2"}));

        list.SetTopIndex(0);
        // HR is dragged to the top, and the list must come out unchanged.
        Drag(list, 4, 0); // the curves keep the catalogue order
        EXPECT_EQ(Items(list), items);
        driver.PressOk();
    });
    CShowParamsDlg dialog(&set);
    dialog.SetUse(CShowParamsDlg::Use::ChartCurves);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Selected(set), (std::vector<int>{4, 6, 14, 15}));
    // The 12 extra characters are "Sn\n0\n" with 5 and "Time\n0\n" with 7. On OK the parameters
    // not offered are written first, then the list from the top, each as a name and a 0 or 1.
    EXPECT_EQ(set.GetConfigString().Left(kNotOfferedFront.GetLength() + 12), kNotOfferedFront + "Sn\n0\nTime\n0\n");
}

// With a single choice, a click on another item moves the check instead of exceeding a limit, so
// no message appears. A click on the checked item keeps it, and a click on an excluded item
// changes nothing: for the title Sn and Time are refused and VO2, index 14, remains.
TEST_F(ShowParamsDlgTest, SingleChoiceMovesTheOneCheckAndKeepsItWhenClickedAgain)
{
    struct Case {
        CShowParamsDlg::Use use;
        std::vector<const char*> clicks;
        std::vector<int> chosen;
    } cases[] = {
        {CShowParamsDlg::Use::ChartXAxis, {"VO2", "VO2", "Sn"}, {0}},   // the X axis may be the serial number
        {CShowParamsDlg::Use::TableTitle, {"VO2", "VO2", "Sn", "Time"}, {14}}, // the large text may not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.use));
        COnLineParamSet set;
        Select(set, {19}); // WATT
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            EXPECT_FALSE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
            EXPECT_EQ(Checked(list), Names({"WATT"}));
            // The first click stands outside the loop so that the move from WATT to VO2 is checked
            // before later clicks can hide it.
            ClickBox(list, c.clicks[0]);
            EXPECT_EQ(Checked(list), Names({"VO2"}));
            for (size_t i = 1; i < c.clicks.size(); ++i)
                ClickBox(list, c.clicks[i]);
            EXPECT_EQ(Checked(list).size(), 1u);
            driver.PressOk();
        });
        CShowParamsDlg dialog(&set);
        dialog.SetUse(c.use);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(Selected(set), c.chosen);
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(ShowParamsDlgTest, TableColumnsFollowTheStoredOrderAndStoreTheDraggedOne)
{
    // The Print Table button sends its command to the application's main window, so the test puts
    // a recording window in that place.
    CommandWindow main;
    ASSERT_TRUE(main.CreateEx(0, "Main", "Main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    App().m_pMainWnd = &main;
    App().m_nState |= VS_RESULTS;

    COnLineParamSet set;
    // Unknown and not offered names are dropped, a name stored twice is listed once, and the
    // offered parameters missing from the stored order follow at the end.
    CString stored = "HR\n1\nOld\n1\nVE\n1\nPEF\n1\nSn\n0\nHR\n0";
    // HR is stored first with 1 and again with 0. The repeated pair neither lists it twice nor
    // unchecks it.
    set.SetConfigString(stored);
    Select(set, {4, 6, 24});
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
        const std::vector<CString> items = Items(list);
        ASSERT_EQ(items.size(), 48u);
        // HR, VE and Sn come from the stored order. Time and Time Real are the first offered
        // parameters missing from it and follow in catalogue order.
        EXPECT_EQ(std::vector<CString>(items.begin(), items.begin() + 5), Names({"HR", "VE", "Sn", "Time", "Time Real"}));
        EXPECT_EQ(Checked(list), Names({"HR", "VE"}));
        EXPECT_TRUE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
        EXPECT_TRUE(driver.IsEnabled(IDC_SHOW_PARAMS_PRINT_TABLE));

        ClickBox(list, "VE"); // two at least
        EXPECT_EQ(Checked(list), Names({"HR", "VE"}));

        list.SetTopIndex(0);
        Drag(list, 2, 0); // Sn to the top
        EXPECT_EQ(Position(list, "Sn"), 0);
        const int end = list.GetCount() - 1;
        // The list has 48 items, so end is 47. Scrolling to 44 brings both item 45 and the end
        // item into view for the drag.
        list.SetTopIndex(end - 3);
        Drag(list, end - 2, end); // onto the end item: put back
        EXPECT_EQ(Items(list), [&] {
            std::vector<CString> moved = items;
            // Rotating the first three items turns HR, VE, Sn into Sn, HR, VE. Comparing the whole
            // list proves both that Sn moved and that the drop on the end item left no trace.
            std::rotate(moved.begin(), moved.begin() + 2, moved.begin() + 3);
            return moved;
        }());

        driver.Click(IDC_SHOW_PARAMS_PRINT_TABLE);
        // The command may arrive after the click returns, so messages are pumped until it does.
        // The dialog is still open at that point and is closed separately.
        EXPECT_TRUE(UiPump::RunUntil([&] { return !main.commands.empty(); }));
        EXPECT_EQ(main.commands, std::vector<UINT>{ID_DOC_PRINT_TABLE});
        driver.PressOk();
    });
    CShowParamsDlg dialog(&set);
    dialog.SetUse(CShowParamsDlg::Use::TableColumns);
    // As many columns as there are offered parameters may be chosen, so the use as table columns
    // has no smaller upper limit.
    EXPECT_EQ(dialog.m_nMaxCount, 47);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Selected(set), (std::vector<int>{4, 6})) << "PEF is no longer selected";
    const CString config = set.GetConfigString();
    // PEF was stored with 1 and selected, yet it is written with 0 among the parameters not
    // offered. The dragged order, Sn before HR and VE, follows.
    const CString front = kNotOfferedFront + "Sn\n0\nHR\n1\nVE\n1\nTime\n0\n";
    EXPECT_EQ(config.Left(front.GetLength()), front);
    // A name and a value for each catalogue parameter: the unknown name and the second HR are
    // gone, and the missing parameters have been added.
    EXPECT_EQ(GetListItemsCount(config), 2 * ONLINE_PARAM_COUNT);
    // The window is a local object, so the application must let go of it before it is destroyed.
    App().m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// Without VS_RESULTS in the application's state the button is shown but disabled. The dialog gets
// here through the constructor's third argument and not through SetUse, and shows the button as
// well.
TEST_F(ShowParamsDlgTest, PrintTableWaitsForCompleteResults)
{
    COnLineParamSet set;
    Select(set, {4, 6});
    ModalScript script;
    script.Then([&](CDialog&, DialogDriver& driver) {
        EXPECT_TRUE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
        EXPECT_FALSE(driver.IsEnabled(IDC_SHOW_PARAMS_PRINT_TABLE));
        driver.PressCancel();
    });
    CShowParamsDlg dialog(&set, nullptr, TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ShowParamsDlgTest, MaxCountChecksFromTheTopAndMinCountUnchecksFromTheTop)
{
    COnLineParamSet set;
    Select(set, {6, 14, 15});
    ModalScript script;
    // Each step serves one DoModal, in this order: the first the curves, the second the columns.
    script
        .Then([&](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            driver.Click(IDC_SHOW_PARAMS_MIN_COUNT);
            // Starting from VE, VO2 and VCO2, checks are removed from the top until the minimum of
            // one is left, so the lowest item stays.
            EXPECT_EQ(Checked(list), Names({"VCO2"}));
            driver.Click(IDC_SHOW_PARAMS_MAX_COUNT); // past the excluded time columns
            // VCO2 already counts towards the maximum of four, so just three more are checked: BF,
            // HR and MET, the first ones below the time columns.
            EXPECT_EQ(Checked(list), Names({"BF", "HR", "MET", "VCO2"}));
            driver.PressOk();
        })
        .Then([&](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            driver.Click(IDC_SHOW_PARAMS_MIN_COUNT);
            // The columns start from what the curves stored, indexes 3, 4, 5 and 15. Removing from
            // the top down to the minimum of two leaves the last two.
            EXPECT_EQ(Checked(list), Names({"MET", "VCO2"}));
            driver.Click(IDC_SHOW_PARAMS_MAX_COUNT);
            // For table columns the time columns are not excluded, so all 47 offered parameters
            // get checked.
            EXPECT_EQ(Checked(list).size(), 47u);
            driver.PressCancel();
        });
    CShowParamsDlg curves(&set);
    curves.SetUse(CShowParamsDlg::Use::ChartCurves);
    ASSERT_EQ(curves.DoModal(), IDOK);
    EXPECT_EQ(Selected(set), (std::vector<int>{3, 4, 5, 15}));

    set.SetConfigString(""); // no stored order: the catalogue order, checked as the set selects
    CShowParamsDlg columns(&set);
    columns.SetUse(CShowParamsDlg::Use::TableColumns);
    EXPECT_EQ(columns.DoModal(), IDCANCEL);
    EXPECT_EQ(Selected(set), (std::vector<int>{3, 4, 5, 15})) << "Cancel changes nothing";
}

// Five parameters are selected at first, which is above the upper limit of the first two cases, so
// OK shows the message and leaves the dialog open. With both limits at 0 no count is refused, and
// the five are stored as they are.
TEST_F(ShowParamsDlgTest, OkRefusesACountOutsideTheLimitsUnlessThereAreNone)
{
    struct Case {
        int min, max;
        const char* message; // empty: accepted at once
    } cases[] = {
        {2, 3, "Please mark params count between 2 a 3"},
        {0, 1, "Please mark params count between 0 a 1"},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min * 10 + c.max);
        COnLineParamSet set;
        Select(set, {4, 6, 14, 15, 19});
        // The recorder keeps its boxes from case to case, so each case counts from here.
        const size_t before = m_boxes.Boxes().size();
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            driver.PressOk();
            // Without an expected message the first OK has already closed the dialog, and the step
            // must not touch it any further.
            if (*c.message) {
                ASSERT_EQ(m_boxes.Boxes().size(), before + 1);
                EXPECT_EQ(m_boxes.LastText(), CString(c.message));
                // Still open: the user trims the choice within the limits.
                list.CheckAll(0);
                list.SetItemData(Position(list, "HR"), 1);
                // VE is checked as well only where the limit allows two. The first case thus ends
                // with two parameters, the second with HR alone.
                list.SetItemData(Position(list, "VE"), c.max >= 2);
                driver.PressOk();
            }
        });
        CShowParamsDlg dialog(&set);
        dialog.m_bCatalogueOrder = TRUE;
        dialog.SetMinMax(c.min, c.max);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(m_boxes.Boxes().size(), before + (*c.message ? 1 : 0));
        // The results are 2 for limits 2 to 3, 1 for limits 0 to 1, and the untouched 5 without
        // limits.
        EXPECT_EQ(Selected(set).size(), *c.message ? size_t(c.max >= 2 ? 2 : 1) : 5u);
    }

    // No limits accept no check at all.
    COnLineParamSet set;
    Select(set, {4});
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        // HR is the only check. With no limits set the click may remove it, unlike the last curve
        // of a chart, and OK stores an empty selection.
        ClickBox(static_cast<CShowParamsDlg&>(dialog).m_list, "HR");
        driver.PressOk();
    });
    CShowParamsDlg dialog(&set);
    dialog.m_bCatalogueOrder = TRUE;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(Selected(set).empty());
}

// An index outside 0 to 53 ends the list given to AddExclusions: 54 stops the first call before 9,
// and -1 stops the second before 10. The second call adds to the exclusions and does not replace
// them, so 5 and 53 still hold. Asking about an index outside the catalogue gives FALSE.
TEST_F(ShowParamsDlgTest, ExclusionsEndAtTheFirstIndexOutsideTheCatalogue)
{
    COnLineParamSet set;
    CShowParamsDlg dialog(&set);
    dialog.AddExclusions({5, 53, 54, 9});
    dialog.AddExclusions({-1, 10});
    for (int index : {5, 53})
        EXPECT_TRUE(dialog.IsExcluded(index)) << index;
    for (int index : {9, 10, 54, -1, 0})
        EXPECT_FALSE(dialog.IsExcluded(index)) << index;
}

TEST_F(ShowParamsDlgTest, TheCatalogueOrderOffersWhatTheApplicationMeasures)
{
    COnLineParamSet set;
    Select(set, {1, 4});
    CShowParamsDlg dialog(&set);
    const CString withGas = dialog.BuildConfigString();
    EXPECT_EQ(GetListItemsCount(withGas), 2 * 47);
    // The 34 characters cover exactly the first five pairs, 5 + 7 + 12 + 5 + 5. The values follow
    // the set's selection, so Time and HR carry 1.
    EXPECT_EQ(withGas.Left(34), CString("Sn\n0\nTime\n1\nTime Real\n0\nBF\n0\nHR\n1\n"));
    EXPECT_EQ(withGas.Right(5), CString("FTG\n0")) << "the last line feed removed";
    // The line feed is part of the search, so a longer name that merely begins with one of these
    // would not match.
    for (const CString& name : kNotOffered)
        EXPECT_LT(withGas.Find(name + "\n"), 0) << name.GetString();

    // The same dialog object is asked again, so the offered parameters must be worked out at each
    // call and not once in the constructor.
    App().m_nAplicationType = APPLICATION_TYPE_NO_GAS;
    const CString withoutGas = dialog.BuildConfigString();
    EXPECT_EQ(GetListItemsCount(withoutGas), 2 * 29);
    EXPECT_LT(withoutGas.Find("VO2\n"), 0);
}

TEST_F(ShowParamsDlgTest, RendersTheTableColumnsChoice)
{
    App().m_nState |= VS_RESULTS;
    COnLineParamSet set;
    Select(set, {1, 4, 6, 14});
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        // Pending events are handled first so that the picture shows the dialog as the user would
        // see it.
        UiPump::Pump();
        const QImage shot = dialog.GetWidget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The picture is kept for viewing only; the checks below work on a separate grab of the
        // list.
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/views-show-params.png"));
        // The list's first box shows no check, the second one (Time) a dark check mark.
        CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
        const QImage area = Area(list)->grab().toImage();
        // Counts dark pixels inside the check box, leaving out its frame by a margin of 3 pixels,
        // 4 on the right. In a row 16 pixels high that is an area 9 wide and 10 high. The item
        // rectangle can be used on the image directly because both are relative to the viewport.
        const auto darkPixels = [&](int item) {
            const CRect r = ItemRect(list, item);
            int dark = 0;
            for (int y = r.top + 3; y < r.bottom - 3; ++y)
                for (int x = r.left + 3; x < r.left + r.Height() - 4; ++x)
                    dark += qGray(area.pixel(x, y)) < 100 ? 1 : 0;
            return dark;
        };
        EXPECT_EQ(darkPixels(0), 0);
        EXPECT_GT(darkPixels(1), 3);
        driver.PressCancel();
    });
    CShowParamsDlg dialog(&set);
    dialog.SetUse(CShowParamsDlg::Use::TableColumns);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
