// The ergometer record of test files of the older layout: it carries the test's phase programme
// and forwards the exercise test's phase-programme commands to it.
#pragma once

#include "core/Archive.h"
#include "measure/unit/SerialPort.h"

#include <memory>

// What the ergometer record asks of its phase programme.
class IPhaseProgramme {
public:
    virtual ~IPhaseProgramme() = default;
    virtual BOOL EditPhases(int controlMask) = 0;
    virtual void ClearPhases() = 0;
    virtual BOOL HasProjectedPhases() const = 0;
};

class CErgometer : public CObject {
    DECLARE_SERIAL(CErgometer)
public:
    // Phase-programme commands of DoCommand.
    enum : int { CMD_EDIT = 1, CMD_CLEAR = 2, CMD_EDIT_OR_CLEAR = 4, CMD_EDIT_ALL = 8 };

    // A record as an archive creates it: the phase data of the registered class "CPhaseData"
    // (none while that class is not linked in) and a port of the default settings.
    CErgometer();
    // 'phaseData' (a serialisable object that is an IPhaseProgramme, or null) is handed over to the
    // record's user together with the record; 'port' and 'timeout' are "Connection\EffortDev".
    CErgometer(CObject* phaseData, DWORD port, DWORD timeout);
    // Deletes the port only: whoever keeps the record takes its phase data over.
    ~CErgometer() override;
    CErgometer(const CErgometer&) = delete;
    CErgometer& operator=(const CErgometer&) = delete;

    // Schema 1 only; any other throws CArchiveException::badSchema. The phase data goes as an
    // object reference.
    void Serialize(CArchive& ar) override;
    void DoCommand(int command);

    CObject* m_pPhaseData = nullptr;
    std::unique_ptr<CSerialPort> m_pPort; // never opened here
    int m_nReserved[3] = {0, 0, 0};

private:
    IPhaseProgramme* Phases() const;
};
