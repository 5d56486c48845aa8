/*
 * Moves a patient through the archive as thirteen values in one fixed sequence. The constructor
 * only has to null the two dates, as the other members bring their own initial values.
 */
#include "DtbPatient.h"

#include "DtbRecord.h"

IMPLEMENT_SERIAL(CDtbPatient, CObject, 2)

CDtbPatient::CDtbPatient()
{
    DtbRecord::SetNull(m_dtBirthDate);
    DtbRecord::SetNull(m_dtDate);
}

CDtbPatient::~CDtbPatient() = default;

void CDtbPatient::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strLastName << m_strFirstName << m_dtBirthDate << m_wHeight << m_dWeight << m_dwSex;
        ar << m_strSource << m_dtDate << m_strComment << m_dwValue1 << m_dwValue2 << m_dwValue3 << m_strExtra;
    } else {
        // The archive carries no field names, so this order must match the storing branch exactly.
        ar >> m_strLastName >> m_strFirstName >> m_dtBirthDate >> m_wHeight >> m_dWeight >> m_dwSex;
        ar >> m_strSource >> m_dtDate >> m_strComment >> m_dwValue1 >> m_dwValue2 >> m_dwValue3 >> m_strExtra;
    }
}
