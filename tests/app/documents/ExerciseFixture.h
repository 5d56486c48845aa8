// A laboratory exercise test made the way the application makes one (a current patient, the test's
// template), for the tests of the exercise-test document.
#pragma once

#include "DocFixture.h"

#include "documents/DocOnlineTest.h"
#include "patient/PatientData.h"

class ExerciseDocTest : public DocFixture {
protected:
    CDocOnlineTest* NewTest()
    {
        auto* patient = new CPatientData;
        patient->m_strLastName = "Nowak";
        patient->m_strFirstName = "Anna";
        patient->m_dWeight = 75;
        patient->m_nHeight = 178;
        App().SetPatient(patient);
        auto* doc = dynamic_cast<CDocOnlineTest*>(New(TEST_KIND_ONLINE));
        EXPECT_TRUE(doc) << m_answers->LastText().GetString();
        return doc;
    }
};
