// The laboratory behind scripts/demo names a phase programme of its own as the one a test takes when
// it has none; the program reads that file as a bicycle ramp (warm-up, ramp, recovery), and refuses
// it where the control mode wants a treadmill's programme.
#include "measure/phases/PhaseData.h"

#include "app/application/VamberAppFixture.h"
#include "../../../tools/sim/SimClient.h"

#include <gtest/gtest.h>

namespace {

const char* const kAdvanced = "Software\\Kelm\\Vamber\\Settings\\Advanced";

TEST_F(VamberAppTest, TheLaboratorysProgrammeIsABicycleRampThatATestTakes)
{
    RunnerProcess lab({VAMBER_LAB_SIM});
    ASSERT_TRUE(lab.IsRunning());
    std::string line;
    for (int i = 0; i < 4 && line.rfind("settings in ", 0) != 0; ++i)
        line = lab.ReadLine();
    ASSERT_EQ(0u, line.rfind("settings in ", 0)) << "the laboratory is set up: " << line;

    // The program as it starts in the laboratory: its settings loaded (the bicycle driven).
    Registry::Close();
    App().SerialSettings(TRUE);
    ASSERT_FALSE(App().m_strPhaseProgramFile.IsEmpty());
    CPhaseData data;
    ASSERT_TRUE(data.ReadProgramFile(App().m_strPhaseProgramFile));
    EXPECT_EQ(CString("Demo ramp"), data.GetProgramName());
    ASSERT_EQ(3, data.GetProjectedCount());
    const CPhase& warmUp = *data.GetProjectedPhase(0);
    const CPhase& ramp = *data.GetProjectedPhase(1);
    const CPhase& recovery = *data.GetProjectedPhase(2);
    EXPECT_GT(warmUp.m_nStartLoad, 0);
    EXPECT_EQ(warmUp.m_nStartLoad, warmUp.m_nEndLoad) << "a constant load";
    EXPECT_EQ(warmUp.m_nEndLoad, ramp.m_nStartLoad);
    EXPECT_GT(ramp.m_nEndLoad, ramp.m_nStartLoad + 100) << "a ramp";
    EXPECT_EQ(0, recovery.m_nStartLoad);
    EXPECT_EQ(0, recovery.m_nEndLoad);
    for (const CPhase* phase : {&warmUp, &ramp, &recovery}) {
        EXPECT_GE(phase->GetSeconds(), 60) << phase->m_strName.GetString();
        EXPECT_TRUE(phase->m_nParamFlags & PHASE_LOAD) << phase->m_strName.GetString();
    }
    // The programme's clock: the ramp's load halfway between its ends halfway through it.
    EXPECT_NEAR((ramp.m_nStartLoad + ramp.m_nEndLoad) / 2.0, data.GetLoadAt(warmUp.GetSeconds() + ramp.GetSeconds() / 2), 1);

    // A driven treadmill wants a running programme: the file is refused, the programme stays.
    App().m_nErgometerTypeDriver = 1;
    CPhaseData treadmill;
    EXPECT_FALSE(treadmill.ReadProgramFile(App().m_strPhaseProgramFile));
    EXPECT_EQ(0, treadmill.GetProjectedCount());

    // The laboratory's end puts the setting back: the user's own tests ask for their programme.
    EXPECT_EQ(0, lab.Terminate());
    EXPECT_EQ(std::nullopt, StoredString(HKEY_CURRENT_USER, kAdvanced, "Phase Program File"));
}

} // namespace
