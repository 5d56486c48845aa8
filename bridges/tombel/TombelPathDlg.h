// Dialog "Tombel" (130): the folder of the Cardiax program, typed or chosen with the folder browser.
#pragma once

#include "ui/Dialog.h"

class CTombelPathDlg : public CDialog {
public:
    static constexpr int MaxPath = 260;

    explicit CTombelPathDlg(const CString& path, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // The folder accepted with OK (the one given otherwise).
    const CString& Path() const { return m_path; }

    void OnBrowse();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    CString m_path;
};
