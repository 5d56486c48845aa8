// The V-slope chart: its plot at start and RER out of the curves while the report prints it.
#include "ChartFixture.h"

#include "views/ViewChartAT.h"

using ViewChartAT2Test = ChartTest;

TEST_F(ViewChartAT2Test, VSlopeChartHidesAndShowsRERForTheReport)
{
    auto* vslope = Pane<CViewChartAT2>();
    ASSERT_TRUE(vslope);
    EXPECT_EQ(vslope->m_nParamX, 14);
    EXPECT_EQ(DrawnParams(vslope), (std::vector<int>{7, 15}));
    vslope->HideRER();
    EXPECT_EQ(DrawnParams(vslope), std::vector<int>{15});
    vslope->ShowRER();
    EXPECT_EQ(DrawnParams(vslope), (std::vector<int>{7, 15}));
}
