// CDlgUser: dialog "User": the service technician's login name and password. OK gives the service
// level when both match the stored service login, else the normal level.
#pragma once

#include "ui/Dialog.h"

class CDlgUser : public CDialog {
public:
    explicit CDlgUser(CWnd* parent = nullptr);

    // 0 normal, USER_LEVEL_SERVICE after OK with the service login.
    int GetUserLevel() const { return m_nUserLevel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CString m_strLogin;
    CString m_strPassword;
    int m_nUserLevel = 0;
};
