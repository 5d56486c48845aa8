// Dialog data exchange and validation: DoDataExchange of a dialog calls DDX_ functions, which
// move values between member variables and controls (by control id), and DDV_ functions, which
// check a value just read. A value that does not parse or is out of range shows the framework's
// message, puts the focus on the field and ends the exchange (UpdateData returns FALSE).
#pragma once

#include "core/String.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);

    // The control 'id' of the dialog (created), which the next Fail puts the focus on.
    CWnd* PrepareCtrl(int id);
    // The same for an edit field, whose text Fail also selects.
    CWnd* PrepareEditCtrl(int id);
    // Focus to the last prepared control, then ends the exchange with CUserException.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
// UINT is also DWORD here (both 32 bits).
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, short& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// 'value' is the index of the checked button in the group that starts at 'id' (WS_GROUP ends
// it), -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
// Makes 'control' the window object of control 'id' on the first exchange (CWnd::SubclassWindow);
// later exchanges leave it alone.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Validation: checked only while saving, on the control last exchanged.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
// Also limits what the field accepts when the dialog fills its controls.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);

// 'format' with %1 and %2 replaced by the arguments (the framework's message formatting).
CString AfxFormatStrings(const CString& format, const CString& arg1, const CString& arg2 = CString());
