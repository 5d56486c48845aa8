// CDocCalibGasBigTorvi: the gas calibration of the big-ergometer set-up. The unit measures as in a
// test (start command 33) and the driver keeps the analyser's raw values in its status block; the
// document reads the ambient air first, takes its mean as the zero of both gases, asks the user to
// connect the cylinder, lets the model gas settle and then averages it. In its high-O2 variant the
// model gas is richer in O2 than air (the O2 head of the stabilisation set-up): only the O2
// coefficient is computed and it goes into the stabilisation settings; the CO2 one is left as it is.
//
// Packets are counted per phase: ambient air 1..2000 ignored, 2001..9000 averaged; model gas
// 1..16000 settling, 16001..20000 averaged.
#pragma once

#include "documents/DocCalibGas.h"

class CDocCalibGasBigTorvi : public CDocCalibGas {
    DECLARE_DYNCREATE(CDocCalibGasBigTorvi)
    DECLARE_MESSAGE_MAP()
public:
    // Packet counts that end the phases.
    struct PacketLimits {
        int ambientIgnored = 2000;
        int ambientEnd = 9000;
        int modelSettling = 16000;
        int modelEnd = 20000;
    };
    static constexpr int kAnalyserModeHighO2 = 7;
    // A chart point every this many model-gas packets.
    static constexpr int kChartEvery = 570;

    CDocCalibGasBigTorvi();

    CDlgCalibrationBase* CreateCalibDialog() override;
    void StartMeasurement() override;
    void OnPacket() override;
    void TakeCalibrationResults() override;
    // The driver's settings hooks; the high-O2 variant hands over the O2 head's settings and
    // analyser mode 7.
    void SendLoadSettings() override;
    void SendErgometerSettings() override;
    // Nothing goes into the unit: the big set-up keeps its coefficients in the program.
    BOOL StoreCalibration() override { return TRUE; }

    BOOL IsHighO2() const { return m_bHighO2; }
    double GetO2Zero() const { return m_dO2Zero; }
    double GetCO2Zero() const { return m_dCO2Zero; }
    // The unit's set-up streams faster than a test can wait for: a test names shorter phases.
    void SetPacketLimits(const PacketLimits& limits) { m_limits = limits; }

protected:
    explicit CDocCalibGasBigTorvi(const char* testKindKey);
    void ReadDeviceStatus() override;

private:
    void OnAmbientPacket(double o2, double co2);
    void OnModelGasPacket(double o2, double co2);

    BOOL m_bHighO2;
    PacketLimits m_limits;
    double m_dO2Zero = 0.0;  // mean O2 deficit of the ambient air, %
    double m_dCO2Zero = 0.0; // mean CO2 reading of the ambient air, %
};
