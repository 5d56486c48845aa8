// CDeviceConfigurationSheet: the "Device configuration" sheet of pages "Ergometr", "Communication"
// and "General", without Apply. The pages edit copies of the application's settings; only OK
// brings them back.
//
//     CDeviceConfigurationSheet sheet(parent);
//     if (sheet.Run(app))  // OK: the settings are in the application and stored
//         ...refresh the open test's views...
#pragma once

#include "shell/options/PpCommunication.h"
#include "shell/options/PpErgometer.h"
#include "shell/options/PpMain.h"
#include "shell/options/OptionsSheet.h"

class CDeviceConfigurationSheet : public COptionsSheet {
public:
    explicit CDeviceConfigurationSheet(CWnd* parent = nullptr);
    // The pages, members of this class, leave the sheet before they go.
    ~CDeviceConfigurationSheet() override;

    void SetValues(const CVamberApp& app) override;
    void GetValues(CVamberApp& app) const override;

    CPpErgometer m_ergometer;
    CPpCommunication m_communication;
    CPpMain m_main;

protected:
    // The user's own ECG selection goes back into "TombelParams" first.
    void Store(CVamberApp& app) override;
};
