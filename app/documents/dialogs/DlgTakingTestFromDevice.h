// CDlgTakingTestFromDevice: dialog "Taking test from device" of the test taken from the measuring
// unit's memory. The user picks a record and takes it ("Take"), then confirms the conditions it
// was recorded under: the ambient values and, with the service setting at the service level, the
// calibration coefficients with their dates and the test's date and time. The document reads the
// record and fills the dialog; OK checks the values and hands them to the document, Cancel lets
// the document drop what it read.
#pragma once

#include "core/DateTime.h"
#include "ui/Dialog.h"

class CDocTestFromDevice;

class CDlgTakingTestFromDevice : public CDialog {
public:
    CDlgTakingTestFromDevice(CDocTestFromDevice* owner, CWnd* parent = nullptr);

    void SetRecordList(const CString& text) { m_strRecords = text; }
    void SetAmbientConditions(int temperature, int humidity, int pressure);
    void GetAmbientConditions(int& temperature, int& humidity, int& pressure) const;
    void SetVolumeCoefficient(double coefficient) { m_dVolumeCoef = coefficient; }
    void SetGasCoefficients(double o2, double co2);
    double GetVolumeCoefficient() const { return m_dVolumeCoef; }
    void GetGasCoefficients(double& o2, double& co2) const;
    // Each sets its date and its time picker's value.
    void SetVolumeCalibrationTime(const COleDateTime& time);
    void SetGasCalibrationTime(const COleDateTime& time);
    void SetTestTime(const COleDateTime& time);
    // The day of the date picker at the time of day of the time picker.
    COleDateTime GetVolumeCalibrationTime() const { return Join(m_volumeDate, m_volumeTime); }
    COleDateTime GetGasCalibrationTime() const { return Join(m_gasDate, m_gasTime); }
    COleDateTime GetTestTime() const { return Join(m_testDate, m_testTime); }
    // The controls show the values again (after a read).
    void RefreshControls();

    BOOL OnInitDialog() override;

    // The limits OK puts on the coefficients (both ends included).
    static constexpr double CoefficientMin = 0.8;
    static constexpr double CoefficientMax = 1.2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTake();

    DECLARE_MESSAGE_MAP()

private:
    static COleDateTime Join(const COleDateTime& date, const COleDateTime& time);

    CDocTestFromDevice* m_pOwner;
    CString m_strRecords;
    double m_dVolumeCoef = 0.0;
    int m_nRecord = 0;
    COleDateTime m_testDate, m_testTime;
    COleDateTime m_volumeDate, m_volumeTime;
    COleDateTime m_gasDate, m_gasTime;
    int m_nHumidity = 0;
    int m_nPressure = 0;
    int m_nTemperature = 0;
    double m_dO2Coef = 0.0;
    double m_dCO2Coef = 0.0;
};
