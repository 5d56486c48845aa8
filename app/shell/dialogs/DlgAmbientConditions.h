// CDlgAmbientConditions: dialog "Ambient conditions": the laboratory's temperature, pressure and
// humidity, typed in or read from the ambient sensor. With automatic reading on, DoModal reads
// the sensor first, silently; a good reading in range with "Don't show this window" set closes
// the dialog with OK unseen, unless the user opened it from the menu. A failed silent reading is
// repeated, with messages, once the window shows.
#pragma once

#include "shell/AmbientSensor.h"

#include "ui/Dialog.h"

class CVamberApp;

class CDlgAmbientConditions : public CDialog {
public:
    // Bits of the configuration.
    enum : int {
        CFG_AUTO_READ = 0x1, // read the sensor
        CFG_DONT_SHOW = 0x2, // a good automatic reading closes the dialog
        CFG_PENDING = 0x4,   // the automatic reading before the window failed
        CFG_EXPLICIT = 0x8,  // opened by the menu command
        CFG_STORED = 0x3,    // what "Config" keeps
    };
    struct Field {
        int value, min, max;
        bool Contains(int v) const { return v >= min && v <= max; }
    };

    explicit CDlgAmbientConditions(CWnd* parent = nullptr);

    // From "Config"; only the stored bits count.
    void SetConfig(int config) { m_nConfig = (m_nConfig & ~CFG_STORED) | (config & CFG_STORED); }
    int GetConfig() const { return m_nConfig & CFG_STORED; }
    void SetExplicit(BOOL explicitCall);

    // The values with their ranges, set by the caller and read back after OK.
    Field m_temperature{20, -40, 40};
    Field m_pressure{1000, 900, 1100};
    Field m_humidity{60, 20, 100};
    Field m_port{1, 1, 100};

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // The run before a test (explicit FALSE) or from the menu (TRUE) on the application's
    // settings; on OK the values, "Config", the port and the time of the entry go into the
    // settings, which are stored. The dialog's result.
    static INT_PTR Run(CVamberApp& app, BOOL explicitCall, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAutoRead();
    void OnDontShow();
    void OnReadNow();

    DECLARE_MESSAGE_MAP()

private:
    // The "On" rule: what depends on automatic reading follows check 1101.
    void ApplyAutoRead();
    void Take(const AmbientReading& reading);

    int m_nConfig = 0;
};
