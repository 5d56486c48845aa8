// CTestData: the conditions of one test besides its breaths: ambient values with the time they were
// entered, calibration coefficients with their dates, the stabilisation device's values, the start
// of the test, the event markers, the values handed over by the spirometry program, free text
// lines, the calorimetry choice and why the test was finished.
//
// The getters report a value that was never set by returning FALSE and leave their outputs alone.
#pragma once

#include "core/Array.h"
#include "measure/rows/Marker.h"
#include "parameters/SingleParamMap.h"

class CSyncObject;

class CTestData : public CObject {
    DECLARE_SERIAL(CTestData)
public:
    static constexpr int SchemaCurrent = 6;

    CTestData();
    CTestData(const CTestData&) = delete;
    CTestData& operator=(const CTestData&) = delete;
    ~CTestData() override;

    void Serialize(CArchive& ar) override;

    // The date that every date of a new test holds until it is set.
    static COleDateTime UnsetDate();

    // Temperature in degrees C (signed: field tests run below 0), pressure in hPa, humidity in %.
    void SetAmbient(SHORT temperature, WORD pressure, WORD humidity, const COleDateTime& date);
    // FALSE while no pressure was entered.
    BOOL GetAmbient(int& temperature, int& pressure, int& humidity, COleDateTime& date) const;
    void SetSpiroCalib(double coefficient, const COleDateTime& date);
    BOOL GetSpiroCalib(double& coefficient, COleDateTime& date) const;
    void SetGasCalib(double o2Coefficient, double co2Coefficient, const COleDateTime& date);
    BOOL GetGasCalib(double& o2Coefficient, double& co2Coefficient, COleDateTime& date) const;
    // The stabilisation device's values live for the test only; the archive does not hold them.
    void SetStabilCalib(double value1, double value2, const COleDateTime& date);
    BOOL GetStabilCalib(double& value1, double& value2, COleDateTime& date) const;
    void SetStabilValue(double value, const COleDateTime& date);
    BOOL GetStabilValue(double& value, COleDateTime& date) const;
    void SetTestDate(const COleDateTime& date) { m_testDate = date; }
    BOOL GetTestDate(COleDateTime& date) const;
    CString GetFinishReason() const { return m_strFinishReason; }

    int GetMarkerCount() const { return m_markers.GetSize(); }
    // Marker number k (1-based) is GetMarker(k - 1).
    CMarker* GetMarker(int i) const { return static_cast<CMarker*>(m_markers[i]); }
    // Takes the marker; returns its index.
    int AddMarker(CMarker* pMarker) { return m_markers.Add(pMarker); }
    // Deletes the markers and takes copies of the given ones.
    void ReplaceMarkers(const CObArray& markers);
    // Asks the user for a new event at 'time' (the elapsed test time) and appends it; its index,
    // or -1 when the user cancelled. 'lock', when given, is held while the list changes (not while
    // the user is asked): another thread may be storing the test data.
    int InsertEvent(const COleDateTime& time, CSyncObject* lock = nullptr);
    // Lets the user edit the events; TRUE when the edited list was taken (OK). 'lock' as above.
    BOOL EditEvents(CSyncObject* lock = nullptr);

    // Named values handed over by the spirometry program.
    CSingleParamMap m_namedValues;
    // Comment lines; the database save joins them with CR LF.
    CStringArray m_textLines;
    // 1 when energy is computed by indirect calorimetry (copied from the settings at the start).
    DWORD m_dwIndirectCalorimetry = 0;
    // The valve system of the test (copied from the settings at the start); not stored.
    DWORD m_dwValveSystem = 0;
    CString m_strFinishReason;

private:
    void SerializeConditions(CArchive& ar);

    SHORT m_nTemperature = 0;
    WORD m_wPressure = 0; // 0: not entered
    WORD m_wHumidity = 0;
    COleDateTime m_ambientDate;
    double m_dSpiroCoef = 0.0; // 0: none
    COleDateTime m_spiroDate;
    double m_dO2Coef = 0.0; // 0: none
    double m_dCO2Coef = 0.0;
    COleDateTime m_gasDate;
    double m_dStabil1 = 0.0;
    double m_dStabil2 = 0.0;
    COleDateTime m_stabilDate;
    double m_dStabilValue = 0.0;
    COleDateTime m_stabilValueDate;
    COleDateTime m_testDate;
    CObArray m_markers; // owned CMarker
};
