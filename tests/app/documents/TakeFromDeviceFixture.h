// A test taken from the simulated measuring unit's memory: the application set up for the unit on a
// pseudo-terminal, an empty memory to fill with records, a new test-from-device document, and
// dialog "Taking test from device" run through a script of steps.
#pragma once

#include "DocFixture.h"

#include "documents/DocTestFromDevice.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgTakingTestFromDevice.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "../application/ModalScript.h"
#include "SimulatedUnitSetup.h"
#include "core/Clock.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"

#include <algorithm>

class TakeFromDeviceFixture : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        SetUpForSimulatedUnit(App());
        App().SerialSettings(FALSE);
        CMeasuringUnitDevice::Options options;
        options.recordFramePeriodMs = 1; // the record is in the line before the program reads it
        auto unit = std::make_unique<CMeasuringUnitDevice>(nullptr, options);
        m_unit = unit.get();
        m_line = std::make_unique<SimLine>(std::move(unit));
    }
    void TearDown() override
    {
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        m_line.reset();
        DocFixture::TearDown();
    }

    // The conditions the records are kept under.
    static CMeasuringUnitDevice::RecordConditions Conditions()
    {
        CMeasuringUnitDevice::RecordConditions c;
        c.temperature = -3;
        c.humidity = 71;
        c.pressure = 1002;
        c.year = 2026, c.month = 11, c.day = 30;
        c.gasHour = 7, c.gasMinute = 41, c.gasSecond = 12;
        c.volumeHour = 7, c.volumeMinute = 52, c.volumeSecond = 33;
        c.volumeCoef = 104;
        c.o2Coef = 98;
        c.co2Coef = 102;
        c.startHour = 10, c.startMinute = 5, c.startSecond = 9;
        return c;
    }
    // Record 'index' holds three minutes of generated breathing.
    void StoreTest(int index, std::uint8_t state = UNIT_RECORD_USED)
    {
        SimExerciseProtocol protocol;
        protocol.restSeconds = 60;
        protocol.warmUpSeconds = 60;
        protocol.rampSeconds = 60;
        protocol.recoverySeconds = 0;
        CGeneratedBreaths source(CBreathGenerator(protocol, SimSubject{}, SimAmbient{751.6, -3}, 0.02, 3), false);
        std::vector<UnitBreath> breaths;
        for (UnitBreath b; source.Next(b);)
            breaths.push_back(b);
        m_unit->StoreRecord(index, std::move(breaths), state, Conditions());
    }
    CDocTestFromDevice* NewTest()
    {
        auto* doc = dynamic_cast<CDocTestFromDevice*>(New(TEST_KIND_FROM_DEVICE));
        if (doc)
            doc->OnNewTest();
        return doc;
    }
    // Runs "Get test from ergospirometer" with the dialog driven by 'steps'.
    void GetTest(CDocTestFromDevice& doc, const std::vector<ModalScript::Step>& steps)
    {
        ModalScript script;
        for (const ModalScript::Step& step : steps)
            script.Then(step);
        doc.OnCmdMsg(ID_FIELD_GET_TEST, CN_COMMAND, nullptr);
        EXPECT_TRUE(script.Done());
    }
    std::vector<CString> Texts() const
    {
        std::vector<CString> texts;
        for (const auto& box : m_answers->Boxes())
            texts.push_back(box.text);
        return texts;
    }

    // The program's pauses between the unit's commands and frames pass at once (the record is read
    // on the interface thread alone); the unit answers and streams in real time.
    VirtualClock m_clock{0, true};
    CMeasuringUnitDevice* m_unit = nullptr;
    std::unique_ptr<SimLine> m_line;
};
