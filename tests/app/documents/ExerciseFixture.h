// A laboratory exercise test made the way the application makes one (a current patient, the test's
// template), for the tests of the exercise-test document.
#pragma once

#include "DocFixture.h"

#include "documents/DocOnlineTest.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/Phase.h"
#include "patient/PatientData.h"

#include "BreathGenerator.h"

// A programmed phase of constant load.
inline CPhase ConstantPhase(int seconds, int load)
{
    CPhase phase;
    phase.SetSeconds(seconds);
    phase.m_nStartLoad = load;
    phase.m_nEndLoad = load;
    return phase;
}

// A programmed treadmill phase of constant speed (km/h) and grade (%), without a load: a programme
// run without a driver.
inline CPhase TreadmillPhase(int seconds, double speed, double grade)
{
    CPhase phase;
    phase.SetSeconds(seconds);
    phase.m_dStartSpeed = phase.m_dEndSpeed = speed;
    phase.m_dStartGrade = phase.m_dEndGrade = grade;
    phase.m_nParamFlags = PHASE_BY_TIME | PHASE_SPEED | PHASE_GRADE;
    return phase;
}

// A programmed load ramp.
inline CPhase RampPhase(int seconds, int fromLoad, int toLoad)
{
    CPhase phase = ConstantPhase(seconds, fromLoad);
    phase.m_nEndLoad = toLoad;
    return phase;
}

// The generated breaths into the map as the measuring unit reports them, each with its load.
inline void AddGeneratedBreaths(CFullBreathMap& map, const std::vector<SimBreath>& breaths)
{
    for (const SimBreath& b : breaths) {
        map.SetErgometerState(WORD(b.load), 0, 0);
        double record[SimBreath::RecordSize];
        b.ToRecord(record);
        CSample sample(record);
        map.AddSample(sample);
    }
}

// A step test: 180 s of rest, 480 s at 100 W and 120 s of recovery, programmed as three phases;
// the O2 uptake follows the step as a mono-exponential of time constant 'tau' (s).
inline std::vector<CPhase> StepTestPhases()
{
    return {ConstantPhase(180, 0), ConstantPhase(480, 100), ConstantPhase(120, 0)};
}

inline std::vector<SimBreath> StepTestBreaths(double tau, double noise = 0.01, std::uint32_t seed = 3)
{
    const SimExerciseProtocol step{.restSeconds = 180, .warmUpSeconds = 480, .warmUpLoad = 100, .rampSeconds = 0,
                                   .recoverySeconds = 120};
    SimSubject subject;
    subject.vo2TimeConstant = tau;
    return CBreathGenerator(step, subject, SimAmbient{}, noise, seed).Generate();
}

// The shared objects of the main program's kind, as its start makes them: the test templates that
// name the spirometry values and the reference-equation engine.
inline void StartTemplates(CKelmApp& app)
{
    struct MainProgramKind : CKelmApp {
        static void Start(CKelmApp& app)
        {
            (app.*(&MainProgramKind::SetAppType))(1);
            app.CKelmApp::InitInstance();
        }
    };
    MainProgramKind::Start(app);
}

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

// A new laboratory test whose rows are its breaths one by one (a window of one breath), at
// 1013 hPa and 22 degrees C, for the tests of the evaluation.
class PerBreathDocTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        doc = NewTest();
        ASSERT_TRUE(doc);
        map().SetConditions(1013, 22, 75, 178);
        map().GetWindow().SetLength(1);
    }
    CFullBreathMap& map() { return *doc->m_pFullBreathMap; }

    CDocOnlineTest* doc = nullptr;
};
