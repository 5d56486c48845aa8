// A measurement unit on a serial line: the device answers one-byte requests,
//   "1" its stabilisation values as ASCII hexadecimal (no echo, no sum),
//   "2" a packet of channel words ending with the echoed "2" (with a sum when 14 bytes long),
//   "3" its echo alone (the initialisation check).
// Here the only such device is the stabilisation device's sensor module.
#pragma once

#include "measure/unit/MeasUnit.h"

#include "devices/RS232.h"

#include <memory>

class CMeasUnitSerial : public CMeasUnit {
public:
    // Packet lengths of the "2" answer ("PacketLength").
    static constexpr int kShortPacket = 7;
    static constexpr int kLongPacket = 14;
    // Lengths of the "1" answer.
    static constexpr int kStabilAnswer = 14;
    static constexpr int kSpecialStabilAnswer = 12;

    explicit CMeasUnitSerial(WORD index);
    ~CMeasUnitSerial() override;

    // Opens COM'port' at 'baud' with the default time-outs (read constant "Timeout");
    // with 'init' the device must also answer the initialisation check.
    BOOL Open(int port, BOOL init, DWORD baud);
    // The initialisation check; a failure is reported to the user unless ReportFailures(FALSE).
    BOOL InitDevice();
    // For callers that treat a silent device as no fault of the user's.
    void ReportFailures(BOOL report) { m_bReportFailures = report; }
    void Close();
    // Sends 'byte' and expects it echoed.
    BOOL SendRequestByte(BYTE byte);

    void Drain() override;
    // Request "2" and a packet of "PacketLength" bytes into words 0, 1, 3 (and 5, 6, 7).
    BOOL ReadPort() override;
    // The answer the setting "Wessant Special Version Stabilisation" selects.
    BOOL ReadStabilValues(double* oxygen, double* temperature, double* humidity) override;
    // The standard answer whatever that setting.
    BOOL ReadStabilValuesStd(double* oxygen, double* temperature, double* humidity) override;

    CRS232* GetTransport() { return m_pPort.get(); }

    // The channel words of a "2" packet of 'length' bytes (kShortPacket or kLongPacket, its echo
    // and sum already checked) into words 0, 1, 3 (and 5, 6, 7).
    static void DecodePacket(const BYTE* packet, int length, tagKelmPort& port);
    // The values of a "1" answer of 'count' bytes in the standard or the special layout: FALSE
    // unless it has the layout's length, blanks, CR LF and hexadecimal digits.
    static BOOL DecodeStabil(const BYTE* answer, int count, bool special, double divider, double* oxygen,
                             double* temperature, double* humidity);

private:
    BOOL ReadStabil(bool special, double* oxygen, double* temperature, double* humidity);

    std::unique_ptr<CRS232> m_pPort;
    BOOL m_bReportFailures = TRUE;
};
