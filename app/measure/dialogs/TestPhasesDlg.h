// CTestPhasesDlg (dialog 132 "Test Phases"): plans the phases of an exercise test. It lists the
// phases, edits one at a time (length, load or heart rate, speed and grade with start and end
// values), saves the shown list to a phase file and reads one back, and can show the real phases of
// the test instead of the programme. The caller fills the lists, "Auto Stop" and the way before
// DoModal and takes the programme, the way, "Auto Stop" and the programme name after IDOK.
#pragma once

#include "measure/phases/Phase.h"

#include "controls/MySpinButtonCtrl.h"
#include "ui/ComboBox.h"
#include "ui/DateTimeCtrl.h"
#include "ui/Dialog.h"
#include "ui/ListCtrl.h"
#include "ui/SpinButtonCtrl.h"

#include <vector>

class CTestPhasesDlg : public CDialog {
public:
    enum { IDD = 132 };
    // Bits of the control mask: which controls stay disabled.
    enum : int {
        MASK_NAME = 1 << 0,
        MASK_ADD = 1 << 3,
        MASK_REMOVE = 1 << 4,
        MASK_CHANGE = 1 << 5,
        MASK_READ = 1 << 9,
        MASK_REMOVE_ALL = 1 << 10,
        MASK_REAL_VIEW = 1 << 11,
        MASK_WAY = 1 << 12,
    };

    explicit CTestPhasesDlg(CWnd* parent = nullptr);

    void SetControlMask(int mask) { m_nMask = mask; }
    CString GetProgramName() const { return m_strProgramName; }

    std::vector<CPhase> m_shown;     // what the list shows
    std::vector<CPhase> m_projected; // the edited programme
    std::vector<CPhase> m_real;      // copies, never changed here
    BOOL m_bAutoStop = FALSE;
    int m_nWay = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();
    void OnAdd();
    void OnRemove();
    void OnChange();
    void OnSave();
    void OnRead();
    void OnRemoveAll();
    void OnRealToggle();
    void OnTimeCheck();
    void OnDistanceCheck();
    void OnLoadCheck();
    void OnHRCheck();
    void OnGradeCheck();
    void OnSpeedCheck();
    void OnSpeedOrGradeChange();
    void OnMaxSpeedOrGradeChange();
    // Reads a speed and grade pair of fields and shows the treadmill load they give.
    void ShowTreadmillLoad(int speedId, int gradeId, int loadId, double& speed, double& grade, int& load);
    void OnLoadChange();
    void OnWayChange();
    void OnCopy(UINT id);
    void OnListClick(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    void Enable(int id, bool on);
    void Check(int id, bool on);
    // Interface of the mode: load only, grade and speed only, or free choice.
    void RefreshEditState(bool fromSelection);
    void EnableDependents();
    void SetRow(int row, const CPhase& phase, bool insert);
    void RebuildRows();
    void ComputeLoads(CPhase& phase) const;
    // The phase the fields describe, for Add and Change alike; false, after its message, when
    // the fields give no length (X parameter) or nothing to control (Y parameter).
    bool PhaseFromFields(CPhase& phase) const;
    void CalcLoads();
    // The members into the fields. Writing a field notifies its change like typing does; those
    // notifications must not read the fields back while the others still hold their old values.
    void ShowFields();
    bool IsEditable() const { return !m_bRealView; }
    static int FileKindWanted();
    double FieldValue(int id) const;
    CString PhasesFolder() const;

    int m_nSelected = -1;
    int m_nCount = 0;
    CString m_strName;
    UINT m_nDistance = 0;
    UINT m_nHR = 0;
    COleDateTime m_time;
    int m_nCalcLoad = 0;
    UINT m_nLoad = 0;
    double m_dGrade = 0;
    double m_dSpeed = 0;
    UINT m_nMaxLoad = 0;
    double m_dMaxGrade = 0;
    double m_dMaxSpeed = 0;
    int m_nCalcMaxLoad = 0;
    int m_nMask = 0;
    bool m_bInitialised = false;
    bool m_bRealView = false;
    bool m_bShowing = false; // ShowFields is writing the fields
    CString m_strProgramName;

    CListCtrl m_list;
    CDateTimeCtrl m_timeCtrl;
    CComboBox m_way;
    CSpinButtonCtrl m_spinLoad, m_spinMaxLoad, m_spinHR, m_spinDistance;
    CMySpinButtonCtrl m_spinSpeed, m_spinMaxSpeed, m_spinGrade, m_spinMaxGrade;
};
