// What a new installation shows in its first test window: the parameters a laboratory usually
// watches, in the interface language; and that a choice the user stored is never replaced.
#include "ShellFixture.h"

#include "core/Resources.h"
#include "documents/DocTorviTest.h"
#include "documents/VamberDoc.h"
#include "ui/MSFlexGrid.h"
#include "views/TableView.h"
#include "views/ViewChart.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the test window shows: the table's visible columns, the curves of charts 1 and 2.
struct Shown {
    std::vector<std::string> columns;
    std::vector<int> chart1, chart2;
};

std::vector<int> Curves(const CViewChart& chart)
{
    std::vector<int> curves;
    for (int i = 0; i < chart.m_drawnParams.GetSize(); ++i)
        curves.push_back(chart.m_drawnParams[i]);
    return curves;
}

Shown WhatTheWindowShows(CVamberDoc& doc)
{
    Shown shown;
    for (CView* view : doc.GetViews()) {
        if (auto* table = dynamic_cast<CTableView*>(view)) {
            CMSFlexGrid& grid = *table->GetGrid();
            for (long c = 0; c < grid.GetCols(); ++c)
                if (grid.GetColWidth(c) > 0)
                    shown.columns.push_back(grid.GetTextMatrix(0, c).GetString());
        } else if (auto* first = dynamic_cast<CViewChart1*>(view)) {
            shown.chart1 = Curves(*first);
        } else if (auto* second = dynamic_cast<CViewChart2*>(view)) {
            shown.chart2 = Curves(*second);
        }
    }
    return shown;
}

// Catalogue indexes: VO2 14, VCO2 15; HR 4, load 19.
const std::vector<int> kOxygenAndCo2 = {14, 15};
const std::vector<int> kHeartRateAndLoad = {4, 19};

TEST_F(ShellTest, ANewInstallationShowsTheParametersALaboratoryWatches)
{
    const struct {
        int language;
        std::vector<std::string> columns;
    } cases[] = {
        {2, {"Time", "WATT", "HR", "VE", "VO2", "VCO2", "RER", "VO2/Kg", "VO2/HR", "EQO2", "EQCO2", "PETO2", "PETCO2",
             "BF", "TV"}},
        {1, {"Czas", "WATT", "HR", "VE", "VO2", "VCO2", "RER", "VO2/Kg", "VO2/HR", "EQO2", "EQCO2", "PETO2", "PETCO2",
             "BF", "TV"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetUp(); // nothing stored but the language
        SetSetting("Settings", "UILanguage", c.language);
        ASSERT_TRUE(Start({WriteTestFile("lab.vmr", "Torvi_Online")}));
        auto* doc = dynamic_cast<CVamberDoc*>(App().FindTorviTestDoc());
        ASSERT_NE(doc, nullptr);
        const Shown shown = WhatTheWindowShows(*doc);
        EXPECT_EQ(shown.columns, c.columns);
        EXPECT_EQ(shown.chart1, kOxygenAndCo2);
        EXPECT_EQ(shown.chart2, kHeartRateAndLoad);
        // The choice is stored as the user's from now on.
        EXPECT_EQ(App().GetProfileString("Settings", "ViewableParamsStr", ""), App().m_strViewableParams);
        EXPECT_EQ(App().GetProfileString("Settings", "ParamsConfigStr", ""), App().m_strParamsConfig);
        m_closed = false;
        TearDown();
        // The next case is a new installation again.
        for (const char* file : {"settings.db", "settings.db-wal", "settings.db-shm"})
            std::filesystem::remove(m_dir.file(file));
    }
    Resources::SetLanguage(Resources::English);
    SetUp();
}

TEST_F(ShellTest, AStoredChoiceOfParametersIsNeverReplaced)
{
    // The user's table (serial number and time only) and first chart (breathing frequency and VE).
    std::string selection(54, '0');
    selection[0] = selection[1] = '1';
    SetSetting("Settings", "ViewableParamsStr", selection.c_str());
    SetSetting("Settings", "ParamsConfigStr", "Sn\n1\nTime\n1");
    std::string chart(54, '0');
    chart[3] = chart[6] = '1';
    SetSetting("Settings\\Views\\CViewChart1\\", "ParamsStr", chart.c_str());
    ASSERT_TRUE(Start({WriteTestFile("lab.vmr", "Torvi_Online")}));
    auto* doc = dynamic_cast<CVamberDoc*>(App().FindTorviTestDoc());
    ASSERT_NE(doc, nullptr);
    const Shown shown = WhatTheWindowShows(*doc);
    EXPECT_EQ(shown.columns, (std::vector<std::string>{"Sn", "Time"}));
    EXPECT_EQ(shown.chart1, (std::vector<int>{3, 6}));
    EXPECT_EQ(shown.chart2, kHeartRateAndLoad) << "the chart without a stored choice takes the laboratory's";
    EXPECT_EQ(App().GetProfileString("Settings", "ParamsConfigStr", ""), "Sn\n1\nTime\n1");
}

TEST_F(ShellTest, ANewTestsWindowFollowsTheSettingsTheTestLoads)
{
    ASSERT_TRUE(Start());
    SetCurrentPatient();
    Calibrate();
    // A choice stored after the program read its settings (by the options of another start): the
    // new test reloads the settings, and its table and charts show what they hold.
    std::string selection(54, '0');
    selection[1] = selection[4] = '1';
    SetSetting("Settings", "ViewableParamsStr", selection.c_str());
    SetSetting("Settings", "ParamsConfigStr", "HR\n1\nTime\n1");
    auto* doc = dynamic_cast<CVamberDoc*>(App().NewTestDocument(TEST_KIND_ONLINE));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(WhatTheWindowShows(*doc).columns, (std::vector<std::string>{"HR", "Time"}));
}

} // namespace
