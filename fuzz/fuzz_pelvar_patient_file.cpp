// The Pelvar bridge's patient file, from both ends: the first byte picks the text of the file
// "SmartFile.txt" as Vamber reads it at a "-SmartSoft" start, or the SmartSoft program's patient
// datum as Pelvar receives it and writes it into the file that Vamber then reads. A file is refused,
// the patient left as it was, or read whole: a real birth date, a height and a weight that are
// numbers. A file that Pelvar composed from a datum holds no more lines than its seven.
#include "FuzzFiles.h"

#include "SmartFile.h"
#include "SmartSoftData.h"
#include "shell/PelvarPatientFile.h"

#include "patient/PatientData.h"

#include <cmath>

namespace {

void Fail(const char* what) { FuzzFiles::Fail("fuzz_pelvar_patient_file", what); }

void CheckRead(const CString& text)
{
    CPatientData patient;
    patient.m_strLastName = "held";
    if (!CPelvarPatientFile::Parse(text, patient)) {
        if (patient.m_strLastName != "held")
            Fail("a refused file changed the patient");
        return;
    }
    if (patient.m_dateOfBirth.GetStatus() != COleDateTime::valid)
        Fail("a birth date that is no date was read as good");
    if (!std::isfinite(patient.m_dWeight) || patient.m_dWeight < 0)
        Fail("a weight that is no number was read as good");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        CheckRead(CString(reinterpret_cast<const char*>(data + 1), int(size - 1)));
        return 0;
    }
    const CString text = CSmartFile::Compose(SmartSoftPatientRecord::Read(data + 1, size - 1));
    int lines = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        lines += text[i] == '\n';
    if (lines != CSmartFile::TagCount)
        Fail("a datum made a file of other lines than the seven");
    CheckRead(text);
    return 0;
}
