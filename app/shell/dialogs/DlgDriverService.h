// CDlgDriverService: the family of service dialogs that test an ergometer or treadmill driver by
// hand: a task and a value go to the device with "Send" (button 3), its answer shows in the third
// field; button 1 closes the dialog or reads, as each dialog says; button 2 closes. The driver is
// made and opened with the dialog on the driven ergometer's port, and closed with it. A driver that
// does not open shows message 36002 and then button 1's action; every failed exchange shows 36001.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"
#include "ui/Dialog.h"

#include <memory>

class CDlgDriverService : public CDialog {
public:
    ~CDlgDriverService() override;

    BOOL OnInitDialog() override;

protected:
    CDlgDriverService(UINT templateId, int taskId, int valueId, int answerId, double value, CWnd* parent);

    // The dialog's driver on 'setup'.
    virtual std::unique_ptr<CErgometerDriver> MakeDriver(const ErgometerSetup& setup) = 0;
    // "Send": the task and value to the device and its answer into m_strAnswer; FALSE on a failure.
    virtual BOOL Exchange() = 0;
    // Button 1. The base closes the driver and ends the dialog.
    virtual void OnButton1();

    void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnSend();
    void OnOK() override { OnButton1(); }
    void OnCancel() override;
    void CloseDriver();
    // The failure message 36001.
    static void ReportFailure();
    bool IsOpen() const { return m_bOpen; }

    DECLARE_MESSAGE_MAP()

    CString m_strTask;
    double m_dValue;
    CString m_strAnswer;
    std::unique_ptr<CErgometerDriver> m_pDriver;

private:
    int m_nTaskId, m_nValueId, m_nAnswerId;
    bool m_bOpen = false;
};
