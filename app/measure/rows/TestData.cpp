/*
 * Holds the conditions and event markers of one test, moves them through the archive in six schema
 * layouts and runs the dialogs that add or edit events. Most getters judge whether a value was set
 * by comparing one number with 0, the test date by comparing with a fixed date. The marker list
 * owns its objects, so replacing or editing it also decides which markers are deleted. The dialogs
 * run before the caller's lock is taken, and only the list change happens under it.
 */
#include "measure/rows/TestData.h"

#include "application/VamberApp.h"
#include "measure/rows/OwnedObjects.h"
#include "measure/dialogs/DlgEvent.h"
#include "measure/dialogs/DlgEventsEditor.h"

#include <memory>

IMPLEMENT_SERIAL(CTestData, CObject, VERSIONABLE_SCHEMA | CTestData::SchemaCurrent)

COleDateTime CTestData::UnsetDate()
{
    // GetTestDate takes this exact value as "not set", and archives store it for unset dates. With
    // another value here, the unset dates of existing archives would read as real ones.
    return COleDateTime(2000, 12, 1, 0, 0, 0);
}

CTestData::CTestData()
    : m_ambientDate(UnsetDate()), m_spiroDate(UnsetDate()), m_gasDate(UnsetDate()), m_testDate(UnsetDate())
{
}

CTestData::~CTestData()
{
    DeleteOwnedObjects(m_markers);
}

void CTestData::SetAmbient(SHORT temperature, WORD pressure, WORD humidity, const COleDateTime& date)
{
    m_nTemperature = temperature;
    m_wPressure = pressure;
    m_wHumidity = humidity;
    m_ambientDate = date;
}

BOOL CTestData::GetAmbient(int& temperature, int& pressure, int& humidity, COleDateTime& date) const
{
    // Pressure alone decides, because 0 is a legitimate temperature and cannot mark a missing
    // entry.
    if (m_wPressure == 0)
        return FALSE;
    temperature = m_nTemperature;
    pressure = m_wPressure;
    humidity = m_wHumidity;
    date = m_ambientDate;
    return TRUE;
}

void CTestData::SetSpiroCalib(double coefficient, const COleDateTime& date)
{
    m_dSpiroCoef = coefficient;
    m_spiroDate = date;
}

BOOL CTestData::GetSpiroCalib(double& coefficient, COleDateTime& date) const
{
    if (m_dSpiroCoef == 0.0)
        return FALSE;
    coefficient = m_dSpiroCoef;
    date = m_spiroDate;
    return TRUE;
}

void CTestData::SetGasCalib(double o2Coefficient, double co2Coefficient, const COleDateTime& date)
{
    m_dO2Coef = o2Coefficient;
    m_dCO2Coef = co2Coefficient;
    m_gasDate = date;
}

BOOL CTestData::GetGasCalib(double& o2Coefficient, double& co2Coefficient, COleDateTime& date) const
{
    // Only the O2 coefficient marks a missing calibration; a CO2 coefficient of 0 is handed out as
    // it is.
    if (m_dO2Coef == 0.0)
        return FALSE;
    o2Coefficient = m_dO2Coef;
    co2Coefficient = m_dCO2Coef;
    date = m_gasDate;
    return TRUE;
}

void CTestData::SetStabilCalib(double value1, double value2, const COleDateTime& date)
{
    m_dStabil1 = value1;
    m_dStabil2 = value2;
    m_stabilDate = date;
}

BOOL CTestData::GetStabilCalib(double& value1, double& value2, COleDateTime& date) const
{
    if (m_dStabil1 == 0.0)
        return FALSE;
    value1 = m_dStabil1;
    value2 = m_dStabil2;
    date = m_stabilDate;
    return TRUE;
}

void CTestData::SetStabilValue(double value, const COleDateTime& date)
{
    m_dStabilValue = value;
    m_stabilValueDate = date;
}

BOOL CTestData::GetStabilValue(double& value, COleDateTime& date) const
{
    if (m_dStabilValue == 0.0)
        return FALSE;
    value = m_dStabilValue;
    date = m_stabilValueDate;
    return TRUE;
}

BOOL CTestData::GetTestDate(COleDateTime& date) const
{
    if (m_testDate == UnsetDate())
        return FALSE;
    date = m_testDate;
    return TRUE;
}

void CTestData::ReplaceMarkers(const CObArray& markers)
{
    // The old markers go before the copies are made, so the given list must not hold this test's
    // own markers.
    DeleteOwnedObjects(m_markers);
    for (int i = 0; i < markers.GetSize(); ++i)
        m_markers.Add(new CMarker(*static_cast<const CMarker*>(markers[i])));
}

int CTestData::InsertEvent(const COleDateTime& time, CSyncObject* lock)
{
    CDlgEvent dialog;
    // The new event gets the next 1-based number: with 3 markers in the list it is shown as 4.
    dialog.SetEvent(GetMarkerCount() + 1, time);
    if (dialog.DoModal() != IDOK)
        return -1;
    auto marker = std::make_unique<CMarker>();
    dialog.GetMarker(*marker);
    CSingleLock guard(lock, TRUE);
    const int index = m_markers.Add(marker.get());
    // Ownership passes to the list only once Add has succeeded; if Add throws, the unique_ptr
    // still frees the marker.
    marker.release();
    return index;
}

BOOL CTestData::EditEvents(CSyncObject* lock)
{
    CDlgEventsEditor editor(m_markers);
    if (editor.DoModal() != IDOK)
        return FALSE;
    // The lock has to span both the deletions and the Copy, since in between the list still points
    // to deleted markers.
    CSingleLock guard(lock, TRUE);
    CObArray edited;
    editor.GetMarkers(edited);
    // The events removed in the editor go now; until OK they were still the test's.
    for (int i = 0; i < m_markers.GetSize(); ++i) {
        // Markers are matched by address, not by content. If the list held A, B, C and the editor
        // returns A, C, D, then B is deleted, A and C live on as the same objects, and the list
        // takes over D.
        bool kept = false;
        for (int k = 0; k < edited.GetSize() && !kept; ++k)
            kept = edited[k] == m_markers[i];
        if (!kept)
            delete m_markers[i];
    }
    m_markers.Copy(edited);
    return TRUE;
}

// Ambient values, calibrations and the test date: the part that every archive since schema 2
// starts with. The temperature goes as a signed 16-bit value; the positive ones keep the bytes of
// the unsigned form that older programs wrote.
void CTestData::SerializeConditions(CArchive& ar)
{
    // Both branches must name the same members in the same order and types, as the archive holds
    // bare values without tags.
    if (ar.IsStoring()) {
        ar << m_nTemperature << m_wPressure << m_wHumidity << m_ambientDate;
        ar << m_dSpiroCoef << m_spiroDate;
        ar << m_dO2Coef << m_dCO2Coef << m_gasDate;
        ar << m_testDate;
    } else {
        ar >> m_nTemperature >> m_wPressure >> m_wHumidity >> m_ambientDate;
        ar >> m_dSpiroCoef >> m_spiroDate;
        ar >> m_dO2Coef >> m_dCO2Coef >> m_gasDate;
        ar >> m_testDate;
    }
}

void CTestData::Serialize(CArchive& ar)
{
    // Storing writes the schema 6 layout, so this order has to match case 6 below. A change to it
    // needs a new schema number and a case of its own, or existing archives would be misread.
    if (ar.IsStoring()) {
        SerializeConditions(ar);
        ar << m_dwIndirectCalorimetry << m_strFinishReason;
        SerializeOwnedObjects(ar, m_markers, RUNTIME_CLASS(CMarker));
        m_namedValues.Serialize(ar);
        m_textLines.Serialize(ar);
        return;
    }

    const UINT schema = ar.GetObjectSchema();
    switch (schema) {
    case 1: {
        // The first archives held four words that no later program reads.
        DWORD discarded[4];
        // The words are read only to move the archive past them to whatever follows; the members
        // keep the values they had.
        ar >> discarded[0] >> discarded[1] >> discarded[2] >> discarded[3];
        return;
    }
    // These layouts grow at the end: 2 holds the conditions alone, 3 adds the markers and 4 the
    // named values.
    case 2:
    case 3:
    case 4:
        SerializeConditions(ar);
        if (schema >= 3)
            SerializeOwnedObjects(ar, m_markers, RUNTIME_CLASS(CMarker));
        if (schema >= 4)
            m_namedValues.Serialize(ar);
        return;
    // From schema 5 the calorimetry choice sits before the markers, and 6 puts the finish reason
    // right behind it, so these layouts cannot share the reads above.
    case 5:
    case 6:
        SerializeConditions(ar);
        ar >> m_dwIndirectCalorimetry;
        if (schema == 6)
            ar >> m_strFinishReason;
        SerializeOwnedObjects(ar, m_markers, RUNTIME_CLASS(CMarker));
        m_namedValues.Serialize(ar);
        m_textLines.Serialize(ar);
        return;
    default:
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
}

// The application's helper lives with the test data it reads: the application object's layer lies
// below the measurement core.
double CVamberApp::GetTestTime(const CTestData* testData)
{
    COleDateTime start;
    // A missing object, an unset date and an invalid date all give 0, the same result as a test
    // started at midnight.
    if (!testData || !testData->GetTestDate(start) || start.GetStatus() != COleDateTime::valid)
        return 0.0;
    // A start at 09:30:15 gives 32400 + 1800 + 15 = 34215 seconds; the date itself plays no part.
    return start.GetHour() * 3600.0 + start.GetMinute() * 60.0 + start.GetSecond();
}
