// CPpMain: the "General" page of the device configuration: the folder of the saved tests, the
// breath averaging (service level only), the SpO2 and blood-pressure readings, the radio system
// and the SmartSoft ECG cooperation.
#pragma once

#include "shell/options/DPDlg.h"

#include "ui/PropertyPage.h"

class CPpMain : public CPropertyPage {
public:
    struct Values {
        CString folder;              // "PathName"
        int treadmillFormula = 0;    // "WayOfTreadMillWatt" (passes through)
        int sampleCount = 12;        // "MASampleSize"
        double o2Divider = 1.0;      // "GasO2Divider"
        double riseO2Divider = 1.0;  // "GasRiseO2Divider"
        double co2Divider = 1.0;     // "GasCO2Divider"
        int readSpO2 = 0;            // "ReadSpO2"
        int valveSystem = 0;         // "Valve System" (passes through)
        int radioSystem = 0;         // "Radio System"
        int readBloodPress = 0;      // "ReadBloodPress"
        int bpMinutes = 1;           // "BP_Measure_Freq"
        int bpEveryPhase = 0;        // "ReadBP_Every_Phase"
        int smartSoftCooperation = 0; // "SmartSoftEKG Cooperation"
    };

    CPpMain();

    void SetValues(const Values& values) { m_values = values; }
    // The folder ends with a backslash.
    void GetValues(Values& values) const;

    // The folder exists (a closing backslash ignored).
    static bool FolderExists(const CString& folder);
    // Creates the folders above the folder and then the folder; TRUE when it exists afterwards.
    static bool MakeFolder(const CString& folder);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnFolderKillFocus();
    void OnBrowse();
    void OnDefault();
    void OnReadBloodPress();
    void OnEveryPhase();

    DECLARE_MESSAGE_MAP()

private:
    Values m_values;
    CString m_strFolderAtOpening;
    CString m_strDefaultFolder;
    CDPDlg m_picker;
};
