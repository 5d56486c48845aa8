// VLT-100 bicycle: commands are texts of four comma-separated numbers; the bicycle answers with
// single control bytes (ACK then BEL when it took a command, EOT when it cannot hold the power).
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverVLT100 : public CErgometerDriver {
public:
    enum class Ack {
        None,        // nothing came
        Taken,       // ACK followed by BEL
        NotSynced,   // ACK without BEL
        PowerNotKept, // EOT
        Other,
    };

    explicit CDriverVLT100(const ErgometerSetup& setup);

    // TRUE when the bicycle acknowledged at least one of the ten synchronisation reads.
    BOOL Open() override;
    void Close() override;
    BOOL SetSlope(double) override { return FALSE; }
    BOOL SetSpeed(double) override { return FALSE; }
    BOOL GetSpeed(double*, BOOL) override { return FALSE; }
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }
    // Sends the load command word without the load (its encoding is not known); always FALSE.
    BOOL SetLoad(double watts) override;

    // The text as it is, without terminator (the value is not sent); with wantReply the
    // acknowledgement is read.
    virtual BOOL SendCommand(const CString& text, double value, BOOL wantReply);
    // After a 500 ms pause, the bicycle's answer; failures show their message.
    Ack ReadAck();
    // The answer of the bytes read: the first, and after an ACK the next kBellReads at most.
    static Ack AckOf(const BYTE* bytes, int count);

    static constexpr int kBellReads = 5;

private:
    BOOL SendNumbers(int a, int b, int c, int d);
};
