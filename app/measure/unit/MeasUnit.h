// One group of acquisition channels of a measurement system: here a channel group of the measuring
// card. A unit keeps the raw channel words of its last sample, ten channel values that the
// measurement system derives from them, and a breath-phase detector working on a flow and a volume
// channel with two thresholds. The serial variant (CMeasUnitSerial) reads the same words from a
// device on a serial line.
//
// A unit is used by one thread at a time; card calls must not interleave within the program
// (the card's port records are global state), so the owner serialises them.
#pragma once

#include "core/Object.h"
#include "devices/KelmCom.h"

class CMeasUnit : public CObject {
public:
    static constexpr int kValueCount = 10;
    // Words ReadFrame delivers.
    static constexpr int kFrameWords = 9;
    // Breath phases and flow directions: expiration is positive flow.
    static constexpr int kExpiration = -1;
    static constexpr int kInspiration = 1;

    explicit CMeasUnit(WORD index);
    ~CMeasUnit() override = default;

    virtual BOOL IsExpiration() const { return m_nFlowDirection == kExpiration && m_nPhase == kExpiration; }
    virtual BOOL IsInspiration() const { return m_nFlowDirection == kInspiration && m_nPhase == kInspiration; }
    virtual BOOL IsReady() const { return TRUE; }
    // Reads a sample with ReadPort and turns word 0 into the milliseconds since the previous sample.
    // The first sample after Reset only primes the timing (word 0 becomes 0).
    virtual BOOL ReadTimed();
    // Reads 9 words straight from the card's registers by handshake: 0, or the number (1-4) of the
    // handshake step that timed out, with the words zeroed.
    virtual int ReadFrame(SHORT* words);
    virtual WORD GetIndex() const { return m_nIndex; }
    virtual void SetFlowChannel(int i) { m_nFlowChannel = i; }
    virtual void SetVolumeChannel(int i) { m_nVolumeChannel = i; }
    virtual void SetPhaseVolumeChannel(int i) { m_nPhaseVolumeChannel = i; }
    // Value i, 0.0 for an index outside the ten.
    virtual double GetValue(int i) const;
    virtual double* GetValues() { return m_adValues; }
    // One step of the breath-phase detector on the current values.
    virtual void DetectPhase();
    virtual void ResetVolume();
    virtual void Reset();
    virtual double GetFlowThreshold() const { return m_dFlowThreshold; }
    virtual void SetFlowThreshold(double d) { m_dFlowThreshold = d; }
    virtual double GetVolumeThreshold() const { return m_dVolumeThreshold; }
    virtual void SetVolumeThreshold(double d) { m_dVolumeThreshold = d; }
    virtual double GetMaxFlow() const { return m_dMaxFlow; }
    virtual double GetMinFlow() const { return m_dMinFlow; }
    virtual void SetMaxFlow(double d) { m_dMaxFlow = d; }
    virtual void SetMinFlow(double d) { m_dMinFlow = d; }
    // Empties the input of a serial line; a card unit has none.
    virtual void Drain() {}
    // Card: makes the unit's port record (index + 1) active and reads the channel record.
    virtual BOOL ReadPort();
    virtual BOOL HasPerformanceCounter() const { return m_bPerformanceCounter; }
    // The stabilisation device's oxygen (%), temperature (deg C) and humidity (%); only a serial
    // unit has them.
    virtual BOOL ReadStabilValues(double* oxygen, double* temperature, double* humidity);
    virtual BOOL ReadStabilValuesStd(double* oxygen, double* temperature, double* humidity);

    // The raw words of the last sample; word 1 (flow) signed.
    const tagKelmPort& GetPort() const { return m_port; }
    double GetPhaseVolumeExtreme() const { return m_dPhaseVolumeExtreme; }
    void SetPhaseVolumeExtreme(double d) { m_dPhaseVolumeExtreme = d; }
    int GetPhase() const { return m_nPhase; }
    int GetFlowDirection() const { return m_nFlowDirection; }
    double GetTurningPointVolume() const { return m_dTurningPointVolume; }
    int GetLastInterval() const { return m_nLastInterval; }

    // "0"-"9", "A"-"F" and "a"-"f" give 0-15, anything else 0.
    static int HexDigitValue(int c);
    // The value of 'count' hexadecimal digits (at most 7), or -1 when any of them is none: a sensor's
    // damaged answer, never a reading of 0.
    static int HexNumber(const BYTE* digits, int count);
    // Bit 15 is the sign, bits 0-14 the magnitude.
    static SHORT FromSignMagnitude(WORD raw);

protected:
    tagKelmPort m_port{};
    double m_adValues[kValueCount] = {};
    int m_nPause = 0; // ms between re-reads of a sample whose counter did not move

private:
    // The value at channel index i, or null when the index is not set.
    double* Channel(int i);
    void DetectFlowDirection(double& flow);

    int m_nPhase = 0;
    int m_nFlowDirection = 0;
    int m_nPrevFlowDirection = 0;
    int m_nPrevTime = 0;
    WORD m_wPrevCounter = 0;
    WORD m_nIndex;
    int m_nFlowChannel = -1;
    int m_nVolumeChannel = -1;
    int m_nPhaseVolumeChannel = -1;
    int m_nLastInterval = 0;
    BYTE m_bFirstSample = 0;
    double m_dPrevVolume = 0.0;
    double m_dTurningPointVolume = 0.0;
    double m_dFlowThreshold = 0.0;
    double m_dVolumeThreshold = 0.0;
    double m_dMaxFlow = 0.0;
    double m_dMinFlow = 0.0;
    double m_dPhaseVolumeExtreme = 0.0;
    BOOL m_bPerformanceCounter = FALSE;
    bool m_bFramePortsAcquired = false;
};
