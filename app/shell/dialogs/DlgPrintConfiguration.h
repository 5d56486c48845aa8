// CDlgPrintConfiguration: dialog "Print configuration": the institution's two lines, colour
// printing, charts per page, the parts of the printed report, and the threshold plots of the
// AT/CPET report and of its extra charts (through dialog 208, on this dialog's copies).
#pragma once

#include "controls/MySpinButtonCtrl.h"
#include "ui/Dialog.h"

class CVamberApp;

class CDlgPrintConfiguration : public CDialog {
public:
    static constexpr int kMaxName = 60;

    explicit CDlgPrintConfiguration(CWnd* parent = nullptr);

    // 'spare' and 'spareValue' have no control; they pass through (callers give 0).
    void SetValues(const CString& name1, const CString& name2, int color, int spare, int chartsPerPage, int spareValue,
                   int printConfiguration);
    // TRUE when anything differs from what was set (the plot selections included).
    BOOL GetValues(CString& name1, CString& name2, int& color, int& spare, int& chartsPerPage, int& spareValue,
                   int& printConfiguration) const;
    // "9 Plot AT Raport Configuration" and "Extra Plot AT Raport Configuration".
    void SetPlotSelections(const CString& ninePlots, const CString& extraPlots);
    void GetPlotSelections(CString& ninePlots, CString& extraPlots) const;

    // The menu command's run: the application's settings in; on OK, when anything changed, back
    // into the application and stored (with the user's own ECG selection). TRUE when stored.
    static BOOL Run(CVamberApp& app, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnNameKillFocus(UINT id);
    void OnNinePlots();
    void OnExtraPlots();

    DECLARE_MESSAGE_MAP()

private:
    struct Values {
        CString name1, name2;
        int color = 0, spare = 0, chartsPerPage = 2, spareValue = 0, printConfiguration = 1;
        CString ninePlots, extraPlots;
        bool operator==(const Values&) const = default;
    };
    Values m_given;  // as set
    Values m_values; // as edited
    CMySpinButtonCtrl m_spin;
};
