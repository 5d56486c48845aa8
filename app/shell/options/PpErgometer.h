// CPpErgometer: the "Ergometr" page of the device configuration: how the ergometer takes part in a
// test (its load listened to, the ergometer driven, or none), which models, whether the phases are
// set before or after the test and the kind of load without an ergometer.
#pragma once

#include "ui/PropertyPage.h"

class CPpErgometer : public CPropertyPage {
public:
    // The driven models in list order, by type code of "ErgometrTypeDriver", with their names.
    struct DrivenModel {
        int type;
        UINT nameId;
    };
    static const DrivenModel kDrivenModels[];
    static const int kDrivenModelCount;
    // The type code of a list index (0 outside 1..10), the index of a type code (0 when not listed).
    static int TypeOfIndex(int index);
    static int IndexOfType(int type);

    CPpErgometer();

    void SetValues(int loadSource, int ergometerType, int driverType, int cooperationMode, int loadType);
    void GetValues(int& loadSource, int& ergometerType, int& driverType, int& cooperationMode, int& loadType) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnListening();
    void OnKelmControl();
    void OnNoErgometer();
    void OnLoadListChange();
    void OnDrivenListChange();

    DECLARE_MESSAGE_MAP()

private:
    // Enables 'own' while the check is set and the two others while it is clear; returns the state.
    bool ApplyCheck(int check, int own1, int own2, int other1, int other2);

    int m_nPhases = 2;        // 0 before, 1 after, 2 neither
    int m_nErgometerType = 0; // index of the load-reporting list
    int m_nDriverType = 0;    // type code
    int m_nCooperationMode = 0;
    int m_nLoadType = 0;
    bool m_bControlActive = false;
    bool m_bListening = false;
};
