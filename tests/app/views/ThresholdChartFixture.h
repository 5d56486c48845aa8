// A finished, generated exercise test with its phases (rest, warm-up, a ramp in one-minute stages,
// recovery) in a test window whose chart panes and threshold charts are laid out at 1024 x 512 and
// painted, so mouse messages land where a user's would.
#pragma once

#include "ChartFixture.h"

#include "measure/rows/ChartParamInfo.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"

#include "BreathGenerator.h"

class ThresholdChartTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        if (HasFailure())
            return;
        SimExerciseProtocol protocol;
        protocol.rampSeconds = 720;
        SimSubject subject;
        subject.restingRER = 0.97;
        CBreathGenerator generator(protocol, subject, SimAmbient{}, 0.01, 1);
        std::vector<CPhase> phases{ConstantPhase(int(protocol.restSeconds), 0),
                                   ConstantPhase(int(protocol.warmUpSeconds), 25)};
        for (int t = 0; t < int(protocol.rampSeconds); t += 60)
            phases.push_back(ConstantPhase(60, int(protocol.warmUpLoad + protocol.rampWattsPerMinute * (t + 60) / 60)));
        phases.push_back(ConstantPhase(int(protocol.recoverySeconds), 0));
        m_doc->m_pPhaseData->SetProjectedPhases(phases);
        m_doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
        AddGeneratedBreaths(*m_doc->m_pFullBreathMap, generator.Generate());
        App().m_nState = VS_TEST_OPEN | VS_RESULTS;
        App().m_strViewAT3Config = "0010000000000000000000"; // plot 2: VCO2 against VO2
        m_doc->RebuildChartData();
        for (CView* view : m_doc->GetViews())
            if (auto* chart = dynamic_cast<CViewChart*>(view)) {
                chart->OnInitialUpdate();
                Show(chart);
            }
    }

    // The chart at 1024 x 512, painted.
    static void Show(CViewChart* chart)
    {
        chart->MoveWindow(0, 0, Width, Height);
        Paint(chart);
    }
    static void Paint(CViewChart* chart)
    {
        chart->Invalidate();
        chart->UpdateWindow();
    }
    // The client point of a plot x (logical offset) at the middle of the plot's height.
    static CPoint ClientPoint(const CViewChart* chart, int x)
    {
        return CPoint(chart->m_rcPlotD.left + x * chart->m_rcPlotD.Width() / chart->m_nW, chart->m_rcPlotD.CenterPoint().y);
    }
    // The client point of a time since the start on a chart over the whole test.
    CPoint PointAtTime(const CViewChart* chart, double t) const
    {
        const CChartParamInfo& axis = m_doc->m_chartData.GetParamInfo(1);
        const double share = (t - axis.m_dMin) / (axis.m_dMax - axis.m_dMin);
        return CPoint(chart->m_rcPlotD.left + int(share * chart->m_rcPlotD.Width() + 0.5), chart->m_rcPlotD.CenterPoint().y);
    }
    static void MouseMove(CViewChart* chart, CPoint p) { chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
    static void DoubleClick(CViewChart* chart, CPoint p) { chart->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(p.x, p.y)); }
    // The time since the start of result row r.
    double RowTime(int r) const { return m_doc->m_pFullBreathMap->GetParamValue(r, 1); }
    void ExerciseRows(int& first, int& last) const { m_doc->GetExerciseRows(first, last); }
};
