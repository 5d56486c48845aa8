#include "measure/ergometers/Ergometer.h"

#include "core/Exceptions.h"
#include "measure/ergometers/SerialLoadReader.h"

IMPLEMENT_SERIAL(CErgometer, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kSchema = 1;
constexpr int kEditMask = 6143;

} // namespace

CErgometer::CErgometer() : CErgometer(CRuntimeClass::CreateObject("CPhaseData"), 0, 0) {}

CErgometer::CErgometer(CObject* phaseData, DWORD port, DWORD timeout)
    : m_pPhaseData(phaseData), m_pPort(std::make_unique<CSerialPort>(CSerialLoadReader::Line(port, timeout)))
{
}

CErgometer::~CErgometer() = default;

IPhaseProgramme* CErgometer::Phases() const
{
    return dynamic_cast<IPhaseProgramme*>(m_pPhaseData);
}

void CErgometer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObject(m_pPhaseData);
        return;
    }
    // The phase data that the archive's construction made is replaced by the stored one; drop it
    // first, so that a refused record leaks nothing.
    delete m_pPhaseData;
    m_pPhaseData = nullptr;
    if (ar.GetObjectSchema() != kSchema)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // The record's own phase data, never a reference to an object read before it: that one has its
    // owner already, and would be deleted twice (here if refused, or by the document taking it).
    CObject* loaded = ar.ReadOwnedObject(RUNTIME_CLASS(CObject));
    if (loaded && !dynamic_cast<IPhaseProgramme*>(loaded)) {
        delete loaded;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    m_pPhaseData = loaded;
}

void CErgometer::DoCommand(int command)
{
    IPhaseProgramme* phases = Phases();
    if (!phases)
        return;
    switch (command) {
    case CMD_EDIT:
        phases->EditPhases(kEditMask);
        break;
    case CMD_CLEAR:
        phases->ClearPhases();
        break;
    case CMD_EDIT_OR_CLEAR:
        if (phases->HasProjectedPhases())
            phases->EditPhases(0);
        else
            phases->ClearPhases();
        break;
    case CMD_EDIT_ALL:
        phases->EditPhases(-1);
        break;
    default:
        break;
    }
}
