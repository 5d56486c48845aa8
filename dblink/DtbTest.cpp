/*
 * Runs a test's records through one helper for both directions, so storing and loading keep the
 * same order. Loading replaces the records one by one, and the destructor frees whatever is held.
 */
#include "DtbTest.h"

#include "DtbCharts.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbRecord.h"
#include "DtbTestInfo.h"

IMPLEMENT_SERIAL(CDtbTest, CObject, 0)

CDtbTest::CDtbTest() = default;

CDtbTest::~CDtbTest()
{
    // A load that throws part-way leaves the field being read null, so these deletes stay valid.
    delete m_pPatient;
    delete m_pParams1;
    delete m_pCharts;
    delete m_pTestInfo;
    delete m_pParams2;
    delete m_pParams3;
    delete m_pParams4;
}

void CDtbTest::Serialize(CArchive& ar)
{
    // The order of the calls is the layout. Four fields share CDtbParams, so swapping two of those
    // would raise no error and fill the wrong fields.
    DtbRecord::SerializeOwned(ar, m_pPatient, RUNTIME_CLASS(CDtbPatient));
    DtbRecord::SerializeOwned(ar, m_pParams1, RUNTIME_CLASS(CDtbParams));
    DtbRecord::SerializeOwned(ar, m_pCharts, RUNTIME_CLASS(CDtbCharts));
    DtbRecord::SerializeOwned(ar, m_pTestInfo, RUNTIME_CLASS(CDtbTestInfo));
    DtbRecord::SerializeOwned(ar, m_pParams2, RUNTIME_CLASS(CDtbParams));
    DtbRecord::SerializeOwned(ar, m_pParams3, RUNTIME_CLASS(CDtbParams));
    DtbRecord::SerializeOwned(ar, m_pParams4, RUNTIME_CLASS(CDtbParams));
}
