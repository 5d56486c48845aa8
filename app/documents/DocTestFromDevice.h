// CDocTestFromDevice: a test read back from any record of the measuring unit's memory, chosen in
// dialog "Taking test from device". The record's two conditions frames fill the dialog, its breaths
// the breath map; OK takes the conditions as the user confirmed them into the test, Cancel drops the
// breaths read.
#pragma once

#include "documents/DocOfflineTest.h"

#include <memory>

class CDlgTakingTestFromDevice;

class CDocTestFromDevice : public CDocOfflineTest {
    DECLARE_DYNCREATE(CDocTestFromDevice)
    DECLARE_MESSAGE_MAP()
public:
    CDocTestFromDevice();
    ~CDocTestFromDevice() override;

    // The exercise test's preparation; the frames read carry the read command's kind.
    void PrepareAcquisition() override;

    // Command "Get test from ergospirometer": the records that hold a test listed ("0, 3, ") in
    // the dialog, which runs modally.
    void OnGetTestFromDevice();
    // "Take": the record read from the unit; 32912 when a test was read, else 32913 (after 36125
    // for an empty record or 36003 when the unit does not answer).
    void GetTestFromDevice(BYTE nRecord);
    // OK of the dialog: the charts, the views, modified.
    void OnTestLoaded();
    // OK of the dialog: the conditions confirmed in the dialog into the test data, the rows
    // recomputed under them.
    void ApplyRecordInfo();
    // Cancel of the dialog: the breaths read are dropped.
    void ClearBreaths();
    // A test was read from the unit into the document.
    BOOL HasDeviceTest() const { return m_bGotData != 0; }
    CDlgTakingTestFromDevice* GetDialog() const { return m_pDialog.get(); }

    // The conditions a record's first two frames hold.
    struct RecordConditions {
        int temperature = 0; // deg C
        int humidity = 0;    // %
        int pressure = 0;    // hPa
        double volumeCoef = 0.0;
        double o2Coef = 0.0;
        double co2Coef = 0.0;
        COleDateTime gasCalibration;
        COleDateTime volumeCalibration;
        COleDateTime testStart;
    };
    // Frame 1 gives the ambient values and the date with the times it bears; frame 2 the rest.
    static void DecodeConditions(const CSample& first, const CSample* second, RecordConditions& conditions);

protected:
    explicit CDocTestFromDevice(const char* testKindKey);
    void OnUpdateGetTestFromDevice(CCmdUI* pCmdUI);

private:
    BOOL ReadDeviceRecord(int nRecord, int nCount);
    void FinishDeviceTest();

    std::unique_ptr<CDlgTakingTestFromDevice> m_pDialog; // made when first needed
    int m_bGotData = 0;
};
