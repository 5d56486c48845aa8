// What the run tests against the simulated measuring unit share: their fixture (the application
// set up for the unit, 15-s rows, every dialog answered OK), the breathing moved on until the
// program has what a test waits for, the newest row's time, the row at a time, and the check that
// the rows follow the model the breaths were generated from.
//
// The program stays on real time here. Its acquisition, the unit's answers and other workers run at
// once, and a clock that advances itself would be moved on by whichever of them waits, outrunning
// the unit's real-time frames that the program polls for (a pause, then what the line holds); a
// clock stepped by hand would stop the exchanges the interface thread makes inside a command. So
// the program's own pauses (about 50 ms a command, the zero check) stay real, and the unit's time is
// what the tests move on.
#pragma once

#include "DocFixture.h"
#include "SimulatedUnitSetup.h"

#include "documents/VamberDoc.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"
#include "application/VamberApp.h"

#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "BreathGenerator.h"
#include "SimHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

class SimulatedRunTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        SetUpForSimulatedUnit(app);
        app.m_nTestViewStep = 15;
        // A new test reloads the settings: these are the stored ones.
        app.SerialSettings(FALSE);
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
    }

    UiHooks::ModalDialogHandler m_modal;
};

// Runs the program until 'done' holds, moving the unit's time on in small steps: the breaths come
// as fast as the program takes them, not at the unit's pace, and keep their stamps. False when
// 'bound' (real time) passed first.
inline bool BreatheUntil(CSimHost& unit, const std::function<bool()>& done,
                         std::chrono::milliseconds bound = std::chrono::seconds(60))
{
    // At most a few breaths a step, so that the line never holds more than the program reads.
    constexpr std::int64_t StepMs = 50;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        unit.Advance(StepMs);
        UiPump::RunUntil(done, std::chrono::milliseconds(5));
    }
    return true;
}

// The newest row's time since the start, read as the views read it; -1 without rows.
inline double LastRowTime(CVamberDoc& doc)
{
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int rows = doc.m_pFullBreathMap->GetSize();
    return rows > 0 ? doc.m_pFullBreathMap->GetParamValue(rows - 1, 1) : -1;
}

// The index of the first row at or after 'seconds', else of the last row.
inline int RowIndexAt(const CFullBreathMap& map, double seconds)
{
    for (int r = 0; r < map.GetSize(); ++r)
        if (map.GetParamValue(r, 1) >= seconds)
            return r;
    return map.GetSize() - 1;
}

// The first row at or after 'seconds', else the last row.
inline const CRecord& RowAt(const CFullBreathMap& map, double seconds)
{
    return *map.GetRecord(RowIndexAt(map, seconds));
}

// Each row at 'times' against the model the breaths were generated from, within 5 %, the heart
// rate too when the unit's own is in the rows. The expectation is formed as the rows are: a row
// holds the breaths that start from the row before it up to its own time (a phase end may cut it
// short), on the unit's clock, which starts with its first breath; each breath brings the mean of
// the moving window of breaths that ends with it, the heart rate its own.
inline void ExpectRowsFollowTheModel(const CFullBreathMap& map, const std::vector<SimBreath>& breaths,
                                     std::initializer_list<double> times, bool heartRate)
{
    auto near = [](double actual, double expected, const char* what) {
        EXPECT_NEAR(actual, expected, std::abs(expected) * 0.05) << what;
    };
    ASSERT_FALSE(breaths.empty());
    const double clockStart = breaths.front().start.Seconds();
    const int window = map.GetWindow().GetLength();
    for (double t : times) {
        SCOPED_TRACE(t);
        const int r = RowIndexAt(map, t);
        const CRecord& row = *map.GetRecord(r);
        const double end = row.GetParamValue(1);
        const double begin = r > 0 ? map.GetParamValue(r - 1, 1) : 0.0;
        SimGasExchange truth;
        double hr = 0;
        int n = 0;
        for (size_t i = 0; i < breaths.size(); ++i) {
            const double start = breaths[i].start.Seconds() - clockStart;
            if (start < begin || start >= end)
                continue;
            const size_t first = i + 1 >= size_t(window) ? i + 1 - size_t(window) : 0;
            for (size_t j = first; j <= i; ++j) {
                truth.vo2 += breaths[j].truth.vo2 / double(i + 1 - first);
                truth.vco2 += breaths[j].truth.vco2 / double(i + 1 - first);
                truth.ve += breaths[j].truth.ve / double(i + 1 - first);
            }
            hr += breaths[i].truth.hr;
            ++n;
        }
        ASSERT_GT(n, 0);
        near(row[CRecord::VO2], truth.vo2 / n, "VO2");
        near(row[CRecord::VCO2], truth.vco2 / n, "VCO2");
        near(row[CRecord::VE], truth.ve / n, "VE");
        if (heartRate)
            near(row[CRecord::HR], hr / n, "HR");
    }
}
