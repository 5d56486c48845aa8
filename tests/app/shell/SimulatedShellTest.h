// The whole program, as its start makes it, running tests against the simulated measuring unit:
// the unit breathing the short exercise test forty times faster than breathed, the settings for
// it stored (a new test reloads them), a current patient, every dialog answered OK.
#pragma once

#include "ShellFixture.h"

#include "../documents/SimulatedUnitSetup.h"

#include "documents/VamberDoc.h"
#include "measure/rows/FullBreathMap.h"
#include "ui/UiHooks.h"

class SimulatedShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_unit = std::make_unique<SimLine>(FastMeasuringUnit(40));
        ASSERT_TRUE(Start());
        CVamberApp& app = App();
        SetUpForSimulatedUnit(app);
        app.m_nTestViewStep = 15;
        Configure(app);
        app.SerialSettings(FALSE);
        SetCurrentPatient();
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        ShellTest::TearDown();
        m_unit.reset();
    }
    // The suite's own settings, stored with the others.
    virtual void Configure(CVamberApp&) {}

    // A menu command or a tool-bar button: refused when its update handler makes it grey.
    void Click(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
    // The newest row's time since the start, read as the views read it; -1 without rows.
    double LastRowTime(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? doc.m_pFullBreathMap->GetParamValue(rows - 1, 1) : -1;
    }

    std::unique_ptr<SimLine> m_unit;
    UiHooks::ModalDialogHandler m_modal;
};
