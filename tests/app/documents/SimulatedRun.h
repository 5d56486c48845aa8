// What the run tests against the simulated measuring unit share: their fixture (the application
// set up for the unit, 15-s rows, every dialog answered OK), the newest row's time, the row at a time, and the check that the rows follow the
// model the breaths were generated from.
#pragma once

#include "DocFixture.h"
#include "SimulatedUnitSetup.h"

#include "documents/VamberDoc.h"
#include "measure/FullBreathMap.h"
#include "measure/Record.h"
#include "shell/VamberApp.h"

#include "ui/UiHooks.h"

#include "BreathGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The newest row's time since the start, read as the views read it; -1 without rows.
inline double LastRowTime(CVamberDoc& doc)
{
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int rows = doc.m_pFullBreathMap->GetSize();
    return rows > 0 ? doc.m_pFullBreathMap->GetParamValue(rows - 1, 1) : -1;
}

// The first row at or after 'seconds', else the last row.
inline const CRecord& RowAt(const CFullBreathMap& map, double seconds)
{
    for (int r = 0; r < map.GetSize(); ++r)
        if (map.GetParamValue(r, 1) >= seconds)
            return *map.GetRecord(r);
    return *map.GetRecord(map.GetSize() - 1);
}

// Each 15-s row at 'times' against the mean of the model's values over the breaths it averages,
// within 5 %; the heart rate too when the unit's own is in the rows.
inline void ExpectRowsFollowTheModel(const CFullBreathMap& map, const std::vector<SimBreath>& breaths,
                                     std::initializer_list<double> times, bool heartRate)
{
    auto near = [](double actual, double expected, const char* what) {
        EXPECT_NEAR(actual, expected, std::abs(expected) * 0.05) << what;
    };
    for (double t : times) {
        SCOPED_TRACE(t);
        const CRecord& row = RowAt(map, t);
        const double end = row.GetParamValue(1);
        SimGasExchange truth;
        int n = 0;
        for (const SimBreath& b : breaths)
            if (b.start.Seconds() > end - 15 && b.start.Seconds() <= end) {
                truth.vo2 += b.truth.vo2;
                truth.vco2 += b.truth.vco2;
                truth.ve += b.truth.ve;
                truth.hr += b.truth.hr;
                ++n;
            }
        ASSERT_GT(n, 0);
        near(row[CRecord::VO2], truth.vo2 / n, "VO2");
        near(row[CRecord::VCO2], truth.vco2 / n, "VCO2");
        near(row[CRecord::VE], truth.ve / n, "VE");
        if (heartRate)
            near(row[CRecord::HR], truth.hr / n, "HR");
    }
}
