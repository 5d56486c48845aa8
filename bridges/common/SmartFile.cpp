/*
 * Composes the tagged patient lines and writes them through CAtomicFile.
 */
#include "SmartFile.h"

#include "core/AtomicFile.h"

namespace {

CString Line(const char* tag, const CString& value)
{
    CString line(tag);
    for (int i = 0; i < value.GetLength(); ++i) {
        // Unsigned, because Windows-1250 letters from 0x80 up could be negative as char and would
        // then be blanked as control bytes.
        const auto c = static_cast<unsigned char>(value[i]);
        line += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    return line + "\r\n";
}

CString Number(unsigned value)
{
    CString text;
    text.Format("%u", value);
    return text;
}

} // namespace

CString CSmartFile::Compose(const SmartSoftPatientRecord& patient)
{
    return Line(Tags[0], patient.patientCode) + Line(Tags[1], patient.surname) + Line(Tags[2], patient.firstName) +
           Line(Tags[3], patient.birthDate) + Line(Tags[4], patient.male ? "M" : "F") +
           Line(Tags[5], Number(patient.height)) + Line(Tags[6], Number(patient.weight));
}

BOOL CSmartFile::Write(const CString& text, const CString& path)
{
    CAtomicFile file;
    // The chain stops at the first failure, so Commit runs only after the whole text was written.
    return file.Open(path, 0600) && file.Write(text.GetString(), size_t(text.GetLength())) && file.Commit();
}
