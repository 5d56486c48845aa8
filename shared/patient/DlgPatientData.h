// CDlgPatientData: the "Patient Data" dialog that enters a new patient or edits one. OK checks the
// fields one by one in screen order; the first that fails shows why, gets the focus and keeps the
// dialog open.
#pragma once

#include "ui/Dialog.h"

class CPatientData;

class CDlgPatientData : public CDialog {
public:
    // Bits of the enable mask: a control is enabled when its bit is set (only with a patient).
    enum {
        EnableLastName = 0x01,
        EnableFirstName = 0x02,
        EnablePatientCode = 0x04,
        EnableBirthDate = 0x08,
        EnableHeight = 0x10,
        EnableWeight = 0x20,
        EnableSex = 0x40,
    };
    static constexpr int MaxNameLength = 30;

    // Without a patient the dialog enters a new one. The dialog works on its own copy.
    explicit CDlgPatientData(const CPatientData* patient = nullptr, int enableMask = 0xFF, CWnd* parent = nullptr);
    ~CDlgPatientData() override;

    // After OK: the entered patient (the copy with the entered fields, or a new record).
    const CPatientData* GetPatient() const { return m_pPatient; }
    // 1 when the entered data differ from the given patient (always 1 for a new one).
    int IsChanged() const { return m_bChanged; }

    BOOL OnInitDialog() override;

    // The month 1..12 that 'text' names: a number, or (case ignored) a month name of the locale
    // or of the genitive list; 0 when it names none.
    static int ParseMonth(const CString& text);

protected:
    void OnOK() override;
    void OnKillFocusName(UINT id);
    void OnEditChangeMonth();
    void OnKillFocusMonth();
    void OnEditChangeDay();
    void OnEditChangeYear();
    void OnDeltaPosWeight(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // Shows the message, puts the focus on the field and returns FALSE, for a failed check.
    BOOL Fail(int fieldId, const CString& message);
    BOOL Fail(int fieldId, UINT messageId) { return Fail(fieldId, LoadMessage(messageId)); }
    static CString LoadMessage(UINT id);
    CString FieldText(int id) const;
    void KeepDigits(int comboId);
    BOOL CheckName(int id, CString& name, UINT emptyId, UINT invalidId, UINT tooLongId);
    CString FormatWeight(double weight) const;
    int FirstYear() const;
    int LastYear() const;

    CPatientData* m_pPatient = nullptr; // owned; null for a new patient until OK
    int m_nEnableMask;
    int m_bChanged = 1;
    int m_bTyping = 0;
    CString m_strMonthTyped; // the month as the user typed it, without the completed rest
    CString m_strWeightFormat;
};
