// CPpDocumentView: the "Document View" page of the test options: which of the four charts the test
// window shows (at least two), the table's share of the height, predicted values in the table and
// the time window of the scrolling charts. Every chart shows parameters: the kinds are not offered.
#pragma once

#include "ui/PropertyPage.h"

class CPpDocumentView : public CPropertyPage {
public:
    static constexpr int kMinCharts = 2, kMaxCharts = 4;

    CPpDocumentView();

    void SetValues(int chartMask, int chartKinds, int tableHeight, int tablePredicts, double scrollRange);
    // The kinds come back packed two bits a chart, chart 1 highest: all "Parameters", so 0.
    void GetValues(int& chartMask, int& chartKinds, int& tableHeight, int& tablePredicts, double& scrollRange) const;

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnChartCheck(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    int m_nChartMask = 3;
    int m_anKind[kMaxCharts] = {};
    int m_nTableHeight = 20;
    int m_nTablePredicts = 0;
    double m_dScrollRange = 60.0;
};
