/*
 * Builds the patient text in memory and writes it in a separate step, so Compose touches no file
 * and Write accepts any text.
 */
#include "shell/EcgPatientFile.h"

#include "SmartFile.h"

#include "core/AtomicFile.h"
#include "patient/PatientData.h"

namespace {

// A value on one line: no CR or LF of its own.
CString OneLine(CString value)
{
    // Each character is replaced on its own, so a CR LF pair becomes two blanks.
    value.Replace('\r', ' ');
    value.Replace('\n', ' ');
    return value;
}

} // namespace

CString CEcgPatientFile::Compose(const CPatientData& patient)
{
    const auto& tags = CSmartFile::Tags;
    const CString code = patient.GetPatientCode();
    CString height, weight;
    height.Format("%d", int(patient.m_nHeight));
    weight.Format("%.1f", patient.m_dWeight);
    // Position alone pairs a value with its tag, so this order must follow CSmartFile::Tags.
    const CString values[CSmartFile::TagCount] = {
        code.IsEmpty() ? CString("0") : OneLine(code),
        OneLine(patient.m_strLastName),
        OneLine(patient.m_strFirstName),
        patient.m_dateOfBirth.Format("%x"),
        patient.IsFemale() ? "F" : "M",
        height,
        weight,
    };
    CString text;
    for (int i = 0; i < CSmartFile::TagCount; ++i)
        text += CString(tags[i]) + values[i] + "\r\n";
    return text;
}

BOOL CEcgPatientFile::Write(const CString& text, const CString& path)
{
    CAtomicFile file;
    // Commit runs only after Open and Write have both succeeded.
    return file.Open(path, 0600) && file.Write(text.GetString(), size_t(text.GetLength())) && file.Commit();
}
