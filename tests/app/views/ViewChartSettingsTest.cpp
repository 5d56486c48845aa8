// A chart's settings in the test's own settings store: what a pane loads at its initial update,
// what it writes back when its window closes, and which bits of the style the store keeps.
#include "ChartFixture.h"

#include <vector>

namespace {

CString SectionOf(const char* chartClass) { return CString("Settings\\Views\\") + chartClass + "\\"; }

} // namespace

TEST_F(ChartTest, WithoutStoredSettingsAPaneDrawsTheBreathingFrequencyAgainstTheTestTime)
{
    CViewChart* chart = Pane<CViewChart3>();
    EXPECT_EQ(SectionOf("CViewChart3"), chart->m_strProfileSection);
    ASSERT_EQ(1, chart->GetParamCount());
    EXPECT_EQ(3, chart->m_drawnParams[0]);
    EXPECT_EQ(1, chart->m_nParamX);
    EXPECT_EQ(DWORD(CHS_CONTEXTMENU), chart->m_dwStyle);
    EXPECT_EQ(CT_LINEAR, chart->m_nChartType);
    EXPECT_EQ(0u, chart->m_crBackground);
    EXPECT_FALSE(chart->m_bLightBkGnd);
    // The load wrote every value back.
    EXPECT_EQ("000100000000000000000000000", App().GetProfileString(SectionOf("CViewChart3"), "ParamsStr"));
    // The fallback of 0 differs from the expected 1, so an entry that the load failed to write
    // cannot pass.
    EXPECT_EQ(1u, App().GetProfileInt(SectionOf("CViewChart3"), "ChartType", 0));
}

TEST_F(ChartTest, WithoutStoredSettingsTheFirstTwoPanesDrawWhatALaboratoryWatches)
{
    const struct {
        CViewChart* chart;
        const char* section;
        std::vector<int> curves;
    } cases[] = {
        {Pane<CViewChart1>(), "CViewChart1", {14, 15}}, // VO2, VCO2
        {Pane<CViewChart2>(), "CViewChart2", {4, 19}},  // HR, load
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_NE(c.chart, nullptr);
        std::vector<int> curves;
        for (int i = 0; i < c.chart->GetParamCount(); ++i)
            curves.push_back(c.chart->m_drawnParams[i]);
        EXPECT_EQ(curves, c.curves);
        EXPECT_EQ(1, c.chart->m_nParamX) << "against the test time";
        // Stored as the pane's choice from now on.
        CString stored = App().GetProfileString(SectionOf(c.section), "ParamsStr");
        // Each position in the stored string is a parameter index, so 14 and 15 must hold '1' for
        // the first pane. The other positions are not checked here.
        for (int p : c.curves)
            EXPECT_EQ('1', stored[p]);
    }
}

// Only the bits in 0x383F travel through the store. All cases use the same chart, so a load must
// also clear masked bits left by the case before: after -1 has set them all, a stored 0x400 has to
// bring the style back to 0x400 alone. In the last case 0x4000 is dropped and 0x2000 kept.
TEST_F(ChartTest, TheStoreKeepsTheStyleMaskAndLeavesTheContextMenuAlone)
{
    struct Case {
        int stored;
        DWORD loaded;
    };
    CViewChart* chart = Pane<CViewChart2>();
    const CString section = SectionOf("CViewChart2");
    for (const Case& c : {Case{0, 0x400}, Case{0x10 | 0x800, 0x400 | 0x10 | 0x800}, Case{-1, 0x383F | 0x400},
                          Case{0x400, 0x400}, Case{0x4000 | 0x2000, 0x2000 | 0x400}}) {
        App().WriteProfileInt(section, "Style", c.stored);
        chart->SerializeSettings(TRUE);
        EXPECT_EQ(c.loaded, chart->m_dwStyle) << std::hex << c.stored;
        chart->SerializeSettings(FALSE);
        // The fallback 12345 equals none of the expected values, so a style that was not written
        // back fails the check.
        EXPECT_EQ(c.loaded & 0x383F, App().GetProfileInt(section, "Style", 12345)) << std::hex << c.stored;
    }
    // A stored style without the context-menu bit keeps the constructor's bit.
    App().WriteProfileInt(section, "Style", 0x10);
    // With the member cleared first, the load yields 0x10 and nothing else. The 0x400 in the cases
    // above therefore came from the chart's own style, neither from the store nor added by the
    // load.
    chart->m_dwStyle = 0;
    chart->SerializeSettings(TRUE);
    EXPECT_EQ(DWORD(0x10), chart->m_dwStyle);
}

// The load takes the position of the first '1' and ignores later ones, so "0000111" gives 4. A
// string without a mark leaves m_nParamX as it was, which is why each case sets it beforehand: ten
// zeros keep the 4. Strings of different lengths are accepted.
TEST_F(ChartTest, TheXParameterIsTheFirstMarkOfTheStoredXString)
{
    struct Case {
        const char* stored;
        int before;
        int after;
    };
    CViewChart* chart = Pane<CViewChart1>();
    for (const Case& c : {Case{"0000000000000000000100000000", 1, 19}, Case{"0000000000", 4, 4},
                          Case{"001", 1, 2}, Case{"0000111", 1, 4}}) {
        App().WriteProfileString(chart->m_strProfileSection, "ParamsXStr", c.stored);
        chart->m_nParamX = c.before;
        chart->SerializeSettings(TRUE);
        EXPECT_EQ(c.after, chart->m_nParamX) << c.stored;
    }
}

// Each of the three values lies just outside what its setting accepts or is negative, and one load
// must replace them all without one bad value spoiling the others.
TEST_F(ChartTest, OutOfRangeValuesLoadAsTheirDefaults)
{
    CViewChart* chart = Pane<CViewChart1>();
    App().WriteProfileInt(chart->m_strProfileSection, "ChartType", 3);
    App().WriteProfileInt(chart->m_strProfileSection, "BackgroundColor", -5);
    App().WriteProfileInt(chart->m_strProfileSection, "LightBkGnd", 2);
    chart->SerializeSettings(TRUE);
    EXPECT_EQ(CT_LINEAR, chart->m_nChartType);
    EXPECT_EQ(0u, chart->m_crBackground);
    EXPECT_FALSE(chart->m_bLightBkGnd);
}

TEST_F(ChartTest, CurvesFollowTheCatalogueWhateverOrderTheyWereChosenIn)
{
    CViewChart* chart = Pane<CViewChart1>();
    // One character per catalogue parameter, its position being the parameter's index. Such a
    // string can say what is chosen but not in which order, so marking 14, 6 and 4 still draws 4,
    // 6, 14.
    CString selection(std::string(54, '0').c_str());
    for (int p : {14, 6, 4})
        selection.SetAt(p, '1');
    chart->m_pParamSet->SetSelectionString(selection);
    // Changing the selection alone is not enough: the drawn parameters, the legend and the curve
    // names are checked only after this call.
    chart->RefreshParams();
    EXPECT_EQ((std::vector<int>{4, 6, 14}), (std::vector<int>{chart->m_drawnParams[0], chart->m_drawnParams[1],
                                                              chart->m_drawnParams[2]}));
    EXPECT_EQ("HR    VE    VO2", chart->m_strLegend);
    // The gap of four spaces belongs to the name that follows it, so the names joined together
    // give the legend.
    EXPECT_EQ("    VE", chart->m_curveNames[1]);
}

TEST_F(ChartTest, TwoPanesKeepTheirOwnChoicesAcrossARestart)
{
    Choose(Pane<CViewChart1>(), {4, 14});
    Choose(Pane<CViewChart3>(), {6});
    Pane<CViewChart3>()->m_nChartType = CT_POINTS;
    // The grid bit is added with |= so that the context-menu bit stays set. The grid bit lies
    // within the stored mask and must survive the restart.
    Pane<CViewChart3>()->m_dwStyle |= CHS_GRID;
    m_doc->SetModifiedFlag(FALSE);
    m_doc->OnCloseDocument(); // the windows close and store their settings
    Registry::Close();        // the program ends

    // The panes are looked up again from the new document, because the earlier ones belonged to
    // the closed one.
    m_doc = NewTest();
    ASSERT_TRUE(m_doc);
    CViewChart* first = Pane<CViewChart1>();
    CViewChart* third = Pane<CViewChart3>();
    ASSERT_EQ(2, first->GetParamCount());
    EXPECT_EQ(4, first->m_drawnParams[0]);
    EXPECT_EQ(14, first->m_drawnParams[1]);
    ASSERT_EQ(1, third->GetParamCount());
    EXPECT_EQ(6, third->m_drawnParams[0]);
    EXPECT_EQ(CT_POINTS, third->m_nChartType);
    EXPECT_EQ(DWORD(CHS_GRID | CHS_CONTEXTMENU), third->m_dwStyle);
    // A pane that was never chosen for keeps the defaults: the laboratory's heart rate and load.
    ASSERT_EQ(2, Pane<CViewChart2>()->GetParamCount());
    EXPECT_EQ(4, Pane<CViewChart2>()->m_drawnParams[0]);
    EXPECT_EQ(19, Pane<CViewChart2>()->m_drawnParams[1]);
}
