// CDlgHREdition: dialog "HR Edition", one heart-rate value (0..255) that the results table edits.
#pragma once

#include "ui/Dialog.h"

class CDlgHREdition : public CDialog {
public:
    static constexpr UINT kMaxHR = 255;

    explicit CDlgHREdition(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // Set before the run; after OK the accepted value, otherwise unchanged.
    UINT m_nHR = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    UINT m_nField = 0; // a refused entry must not reach m_nHR
};
