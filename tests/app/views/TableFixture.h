// A laboratory exercise test in its window, with every catalogue parameter shown in the results
// table, and a short generated test in its breath map: rows every breath, the table filled.
#pragma once

#include "../documents/ExerciseFixture.h"
#include "../application/ModalScript.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"
#include "views/TableView.h"
#include "views/dialogs/ShowParamsDlg.h"

#include "BreathGenerator.h"

class TableFixture : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_strViewableParams = CString('1', 54);
        App().m_strParamsConfig = "";
        doc = NewTest();
        ASSERT_TRUE(doc);
        doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
        for (CView* view : doc->GetViews())
            if (auto* t = dynamic_cast<CTableView*>(view))
                table = t;
        ASSERT_TRUE(table);
        grid = table->GetGrid();
    }

    // Rest 1 min, warm-up 1 min, a 1-minute ramp: some 60 breaths.
    void Generate(int restSeconds = 60)
    {
        SimExerciseProtocol protocol;
        protocol.restSeconds = restSeconds;
        protocol.warmUpSeconds = 60;
        protocol.rampSeconds = 60;
        protocol.recoverySeconds = 0;
        CBreathGenerator generator(protocol, SimSubject{}, SimAmbient{760, 22}, 0.02, 3);
        for (const SimBreath& breath : generator.Generate()) {
            double record[SimBreath::RecordSize];
            breath.ToRecord(record);
            CSample sample(record);
            doc->m_pFullBreathMap->AddSample(sample);
        }
    }
    // The document's full refill, as after a change of the rows.
    void Refill(LPARAM hint = HINT_CHANGED)
    {
        doc->m_nTableRowsShown = 0;
        doc->UpdateAllViews(nullptr, hint);
    }
    // The step of the parameter-choice window: only the parameter of this short name chosen, OK.
    static ModalScript::Step ChooseOnly(const char* shortName)
    {
        return [shortName](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            for (int i = 0; i < list.GetCount(); ++i) {
                CString name;
                list.GetText(i, name);
                list.SetItemData(i, name == shortName ? 1 : 0);
            }
            driver.PressOk();
        };
    }
        int Rows() const { return doc->m_pFullBreathMap->GetSize(); }
    CFullBreathMap& map() const { return *doc->m_pFullBreathMap; }
    // The grid column of a catalogue parameter.
    long Column(int param) const
    {
        for (int c = 0; c < table->m_colParams.GetSize(); ++c)
            if (table->m_colParams[c] == param)
                return c;
        return -1;
    }
    CString Cell(int result, int param) const { return grid->GetTextMatrix(CTableView::HeaderRows + result, Column(param)); }
    COLORREF RowColour(long gridRow) const { return grid->GetCellBackColorAt(gridRow, 0); }

    CDocOnlineTest* doc = nullptr;
    CTableView* table = nullptr;
    CMSFlexGrid* grid = nullptr;
};
