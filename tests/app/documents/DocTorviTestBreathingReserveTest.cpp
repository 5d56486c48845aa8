// The breathing reserve of a recorded exercise test is the same in the saved file opened again and
// after a change of its averaging interval as it was while the test was recorded.
#include "ExerciseFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"
#include "application/VamberApp.h"

#include "GeneratedBreaths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

struct ReserveRow {
    double time;
    double br;
    bool operator==(const ReserveRow&) const = default;
};

void PrintTo(const ReserveRow& r, std::ostream* os) { *os << "{" << r.time << " s, BR " << r.br << "}"; }

std::vector<ReserveRow> ReserveRows(const CFullBreathMap& map)
{
    std::vector<ReserveRow> rows;
    for (int r = 0; r < map.GetSize(); ++r)
        rows.push_back({map.GetParamValue(r, 1), (*map.GetRecord(r))[CRecord::BR]});
    return rows;
}

class BreathingReserveDocTest : public ExerciseDocTest {};

} // namespace

TEST_F(BreathingReserveDocTest, AnOpenedTestShowsTheReserveItWasRecordedWith)
{
    CVamberApp& app = App();
    CDocOnlineTest* doc = NewTest();
    ASSERT_TRUE(doc);
    CFullBreathMap& live = *doc->m_pFullBreathMap;
    live.SetConditions(1013, 22, 75, 178);
    live.SetInterval(15);
    app.m_nState = (app.m_nState | VS_ACQUISITION) & ~VS_RESULTS;
    CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{}, CGeneratedBreaths::kDefaultNoise, 7);
    AddGeneratedBreaths(live, generator.Generate());
    const std::vector<ReserveRow> recorded = ReserveRows(live);
    ASSERT_GT(recorded.size(), 60u);
    // The reference is the ventilation of the first breaths at rest (10 a minute): the rows of the
    // first two and a half minutes show no reserve, those of the warm-up and the ramp (from 180 s to
    // 960 s) a positive one that grows with the load.
    for (const ReserveRow& row : recorded) {
        if (row.time <= 150)
            EXPECT_EQ(row.br, 0) << row.time;
        else if (row.time >= 240 && row.time <= 960)
            EXPECT_GT(row.br, 0) << row.time;
    }
    const auto at = [&](double time) {
        return std::find_if(recorded.begin(), recorded.end(), [&](const ReserveRow& r) { return r.time >= time; })->br;
    };
    EXPECT_GT(at(900), at(300));

    app.m_nState = (app.m_nState & ~VS_ACQUISITION) | VS_RESULTS;
    std::filesystem::create_directories(Host("tests"));
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\reserve.vmr"));
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    auto* opened = dynamic_cast<CDocOnlineTest*>(Open(TEST_KIND_ONLINE, "C:\\tests\\reserve.vmr"));
    ASSERT_TRUE(opened) << m_answers->LastText().GetString();

    // The opened test closes one more window at its newest breath; the rows before it are those
    // that were recorded.
    const auto expectRecorded = [&](const char* after) {
        SCOPED_TRACE(after);
        const std::vector<ReserveRow> rows = ReserveRows(*opened->m_pFullBreathMap);
        ASSERT_GE(rows.size(), recorded.size());
        EXPECT_EQ(std::vector<ReserveRow>(rows.begin(), rows.begin() + std::ptrdiff_t(recorded.size())), recorded);
    };
    expectRecorded("opened");
    ASSERT_EQ(opened->SetAveraging(30), 30);
    ASSERT_EQ(opened->SetAveraging(15), 15);
    expectRecorded("averaged over 30 s and back");
}
