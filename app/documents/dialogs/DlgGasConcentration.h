// CDlgGasConcentration: the progress of the filling of the rebreathing bag with the CO2 mixture.
// It shows the elapsed time and, every 200 ms, the CO2 concentration that the cardiac-output test
// reads; when the filling time is over it closes the CO2 valve and switches off the gas sensor
// itself and ends with OK. "STOP" ends it with Cancel, and the owner then stops the filling.
#pragma once

#include "core/Types.h"
#include "ui/Dialog.h"

class CDocCOTest;

class CDlgGasConcentration : public CDialog {
public:
    static constexpr UINT_PTR kTimerId = 4;
    static constexpr UINT kTickMs = 200;

    CDlgGasConcentration(CDocCOTest* owner, CWnd* parent = nullptr);

    void SetText(const CString& text) { m_strText = text; }
    void SetFillingTime(int milliseconds) { m_nFillingTime = milliseconds; }
    int GetRemaining() const { return m_nRemaining; }

    BOOL OnInitDialog() override;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CDocCOTest* m_pOwner;
    CString m_strText;
    int m_nFillingTime = 0; // ms
    int m_nRemaining = 0;   // ms
    DWORD m_dwStartTick = 0;
};
