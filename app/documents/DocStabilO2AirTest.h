// CDocStabilO2AirTest: the exercise test in which the patient breathes from a bag of a prepared
// inhalation mixture: oxygen stabilised to a set concentration (method 0) or air heated and
// humidified to set values (method 1). The document checks the stabilisation calibrations before
// the test, records the method, calibrations and set values when it stops, and prints how steady
// the mixture was.
#pragma once

#include "documents/DocBigTorviTest.h"
#include "documents/StabilStatistics.h"

class CRect;

class CDocStabilO2AirTest : public CDocBigTorviTest {
    DECLARE_DYNCREATE(CDocStabilO2AirTest)
    DECLARE_MESSAGE_MAP()
public:
    enum Method { METHOD_OXYGEN = 0, METHOD_AIR = 1 };
    // Calibrations older than this many whole hours are refused.
    static constexpr int kCalibrationHours = 24;

    CDocStabilO2AirTest();

    // Method 1: the base check. Method 0: the base check, both stabilisation coefficients within
    // 0.8..1.2 (36149) and, except for service work, both calibrations at most a day old (36147,
    // 36148). A failed check closes the document.
    BOOL CheckCalibrations() override;
    // Records the method, the calibrations and the set values, then the big-ergometer stop.
    BOOL StopAcquisition() override;
    // The stabilisation calibration recorded in the test.
    BOOL GetGasCalibration(double& o2Coef, double& co2Coef, COleDateTime& date) override;

    // The inspired O2, temperature and humidity over every result row.
    CStabilStatistics ComputeStabilStatistics() const;
    // The report page in 'page' (report units, 100 to the inch).
    void PrintStabilReport(CDC* pDC, const CRect& page);
    // The report's page of this kind of test, in the body of the page.
    void PrintStabilisationPage(CDC* pDC, CPrintInfo* pInfo) override;
    // What the stop records (the test data keeps the calibrations).
    void RecordStabilisation();

    int IsControlOn() const { return m_bControl; }

protected:
    explicit CDocStabilO2AirTest(const char* testKindKey);
    void OnFillingSystem();
    void OnUpdateFillingSystem(CCmdUI* pCmdUI);

private:
    int m_bControl = 1;       // automatic dosing during the test ("Filling system")
    int m_nMethod = -1;       // recorded at the stop; -1 before
    double m_dSetO2 = 0;      // %
    double m_dSetTemperature = 0; // degrees C
    double m_dSetHumidity = 0;    // %
};
