/*
 * Checks what a phase programme answers for a given second, how measured phases are recorded, and
 * the exact bytes in which phases and programmes are stored. The helpers build phases and records
 * by hand; the tests pass them to a CPhaseData, to the phase-file functions or to an archive, and
 * compare the result with literal values. Stored bytes are compared against hand-written
 * sequences, so a change of format shows even where writing and reading still agree with each
 * other. The fixture gives each of its tests a fresh application object, whose settings CPhaseData
 * consults, so a test sets them before the call that depends on them.
 */
#include "measure/phases/PhaseData.h"
#include "measure/phases/PhaseFile.h"

#include "../MeasureApp.h"
#include "../MeasureBytes.h"

#include "core/Exceptions.h"
#include "core/File.h"
#include "utilities/Files.h"

#include "platform/core/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using MeasureBytes::PhaseBody;

// The helper leaves m_nParamFlags as constructed, which the byte comparisons rely on: their
// records for such phases begin with 0.
CPhase Phase(int seconds, int startLoad, int endLoad, const char* name = "", double g0 = 0, double g1 = 0,
             double s0 = 0, double s1 = 0)
{
    CPhase p;
    p.SetSeconds(seconds);
    p.m_nStartLoad = startLoad;
    p.m_nEndLoad = endLoad;
    p.m_strName = name;
    p.m_dStartGrade = g0;
    p.m_dEndGrade = g1;
    p.m_dStartSpeed = s0;
    p.m_dEndSpeed = s1;
    return p;
}

// The head of an older phase record: items 1 to 7.
Bytes OldHead(unsigned schema, int load, const char* name)
{
    // The length is stored as a fraction of a day, so 60 s is 60 / 86400. The head holds one load
    // and no end values; callers append nothing for schema 1, grade and speed as integers for
    // schema 2 and as doubles for schema 3.
    return Bytes().newClass(schema, "CPhase").i32(5).u32(0).f64(60 / 86400.0).i32(load).i32(120).i32(0).str(name).i32(0);
}

// EXPECT is used for the open because a fatal ASSERT needs a function that returns void.
std::vector<BYTE> ReadAll(const CString& path)
{
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeRead));
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void WriteAll(const CString& path, const std::vector<BYTE>& bytes)
{
    // modeCreate empties a file that exists, so the damaged cases can reuse one path without
    // leftovers of a longer predecessor.
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), UINT(bytes.size()));
}

CString PhasesFolder()
{
    // The folder has to exist before a test opens a file in it, as creating a file does not create
    // its folder.
    CreateDir("C:\\Kelm\\Phases\\");
    return "C:\\Kelm\\Phases\\";
}

struct PhaseDataTest : testing::Test {
    MeasureApp app;
};

} // namespace

TEST_F(PhaseDataTest, ProgrammedValuesFollowStepsAndRamps)
{
    CPhaseData data;
    data.SetProjectedPhases({Phase(60, 50, 50), Phase(60, 50, 150), Phase(60, 150, 150)});
    struct {
        int t;
        double load;
        int phase;
    } const cases[] = {{0, 50, 0}, {59, 50, 0}, {60, 50, 1}, {90, 100, 1}, {120, 150, 2}, {179, 150, 2}, {180, 150, -1},
                       {200, 150, -1}};
    // A phase owns its first second but not its last: 60 already belongs to phase 1. Within the
    // ramp, second 90 gives 50 + 100 x 30 / 60 = 100. From 180 on no phase is current, yet the
    // load stays at the final 150.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.load, data.GetLoadAt(c.t)) << c.t;
        EXPECT_EQ(c.phase, data.FindProjectedPhase(c.t, 3)) << c.t;
    }
    EXPECT_EQ(180, data.GetProjectedTotal());
    EXPECT_EQ(120, data.GetProjectedEndTime(1));
    // Index -1 stands for the moment before the first phase and ends at 0, which is why the time
    // to its end at second 90 is 0 - 90 = -90. An index past the last phase gives -1 instead.
    EXPECT_EQ(0, data.GetProjectedEndTime(-1));
    EXPECT_EQ(-1, data.GetProjectedEndTime(3));
    EXPECT_EQ(30, data.GetTimeToPhaseEnd(1, 90));
    EXPECT_EQ(-90, data.GetTimeToPhaseEnd(-1, 90));
    EXPECT_TRUE(data.HasRamps());
}

TEST_F(PhaseDataTest, EdgesOfTheProgramme)
{
    CPhaseData data;
    // Without a programme the answer is -1, which a caller can tell from a programmed load of 0.
    EXPECT_DOUBLE_EQ(-1.0, data.GetLoadAt(0));
    EXPECT_EQ(-1, data.GetProjectedTotal());
    EXPECT_EQ(-1, data.FindProjectedPhase(0, 0));
    EXPECT_FALSE(data.HasRamps());

    // A ramp goes on past its end; a phase of zero length is never the current one.
    data.SetProjectedPhases({Phase(60, 100, 200, "", 2, 4, 5, 6)});
    // Second 90 is one and a half times the ramp's 60 s: load 100 + 100 x 1.5 = 250, grade 2 + 2 x
    // 1.5 = 5, speed 5 + 1 x 1.5 = 6.5.
    EXPECT_DOUBLE_EQ(250, data.GetLoadAt(90));
    EXPECT_DOUBLE_EQ(5, data.GetGradeAt(90));
    EXPECT_DOUBLE_EQ(6.5, data.GetSpeedAt(90));
    data.SetProjectedPhases({Phase(30, 10, 10), Phase(0, 99, 99), Phase(30, 20, 20)});
    // The empty phase would begin and end at second 30, so the search passes over it to index 2
    // and its load of 99 is never used.
    EXPECT_EQ(2, data.FindProjectedPhase(30, 3));
    EXPECT_DOUBLE_EQ(20, data.GetLoadAt(30));
}

TEST_F(PhaseDataTest, FillLoadAtTimesKeepsTheTimeAndPutsTheLoad)
{
    CPhaseData data;
    CDWordArray times;
    // Each entry packs the time in seconds into the high word and the load into the low word;
    // 0x1234 is filler that must be overwritten.
    times.Add(DWORD(60) << 16 | 0x1234);
    data.FillLoadAtTimes(times);
    // In the 16-bit low word -1 reads as 0xFFFF, and the time above it must not be disturbed.
    EXPECT_EQ(DWORD(60) << 16 | 0xFFFF, times[0]); // no programme: -1
    data.SetProjectedPhases({Phase(120, 50, 50)});
    data.FillLoadAtTimes(times);
    EXPECT_EQ(DWORD(60) << 16 | 50, times[0]);
}

TEST_F(PhaseDataTest, StatusTexts)
{
    CPhaseData data;
    // The texts are compared character by character, so spelling and spacing count.
    EXPECT_EQ(CString("No projeced phases in test."), data.StatusText(0, FALSE));
    data.SetProjectedPhases({Phase(60, 50, 50, "Warm"), Phase(125, 50, 150, "Ramp")});
    // 50 + 100 / 125 x 31 = 74.8, truncated.
    EXPECT_EQ(CString("Phase count: 2, Name: Ramp, Load: 74[W], Time:  phase: 2 m. 5 s., to end of phase: 1 m. "
                      "34 s., to end of test: 1 m. 34 s."),
              data.StatusText(91, FALSE));
    // 60 + 125 = 185 is the first second outside the programme, and it already gives the end text.
    EXPECT_EQ(CString("End the time of real phases."), data.StatusText(185, FALSE));
    // Without real phases the real view falls back to the programme.
    EXPECT_EQ(data.StatusText(10, FALSE), data.StatusText(10, TRUE));
    // The fraction of a second is cut, not rounded: 10.9 shows the text of second 10. The result
    // goes to the application's status rather than to the caller.
    data.FormatStatus(10.9, FALSE);
    EXPECT_EQ(data.StatusText(10, FALSE), app.app.m_strStatus);
}

TEST_F(PhaseDataTest, RealPhasesRoundTheirLoadsOnABicycle)
{
    app.app.m_nLoadType = 1;
    CPhaseData data;
    // The loads go to the nearest watt, 99.6 to 100 and 120.4 to 120, and the distance of 12.5
    // goes up to 13. 3725 s is 1 h 2 min 5 s, hence the hour of 1 below.
    data.AddRealPhase("Phase nr 1", 3725, 0, 12.5, 99.6, 120.4, 130, 1, 2, 3, 4);
    CPhase phase;
    ASSERT_TRUE(data.GetRealPhase(0, phase));
    EXPECT_EQ(100, phase.m_nStartLoad);
    EXPECT_EQ(120, phase.m_nEndLoad);
    EXPECT_EQ(13, phase.m_nDistance);
    EXPECT_EQ(3725, phase.GetSeconds());
    EXPECT_EQ(1, phase.m_duration.GetHour());
    EXPECT_FALSE(data.GetRealPhase(1, phase));
    // A running load comes from grade and speed (no patient: 0 W).
    app.app.m_nLoadType = 0;
    // The load type is consulted at each call, so the same object now ignores the 99.6 and 120.4
    // passed in.
    data.AddRealPhase("Phase nr 2", 10, 0, 0, 99.6, 120.4, 0, 1, 2, 3, 4);
    ASSERT_TRUE(data.GetRealPhase(1, phase));
    EXPECT_EQ(0, phase.m_nStartLoad);
}

TEST_F(PhaseDataTest, ConstructionResetsTheControlFlagsAndMakesTheDevicesOfTheMode)
{
    // The flags start at the opposite of the values expected at the end, so the checks pass only
    // if construction writes them.
    app.app.m_bJumpToNextPhase = TRUE;
    app.app.m_bPanelCreated = TRUE;
    app.app.m_bAutoPhaseControl = FALSE;
    struct {
        int mode, type;
        bool driver;
    } const cases[] = {{2, 1, true}, {2, 53, true}, {2, 0, false}, {2, 77, false}, {0, 1, false}, {3, 1, false}};
    // A driver needs both mode 2 and a known type: types 0 and 77 give none in mode 2, and type 1
    // gives none in modes 0 and 3. The devices are made during construction, so the settings come
    // first and each case needs a new object.
    for (const auto& c : cases) {
        app.app.m_nErgometrCooperationMode = c.mode;
        app.app.m_nErgometerTypeDriver = c.type;
        CPhaseData data;
        EXPECT_EQ(c.driver, data.GetDriver() != nullptr) << c.mode << " " << c.type;
        EXPECT_EQ(nullptr, data.GetLoadReader());
    }
    // Mode 1 makes a load reader and takes its type from m_nErgometerType, not from the
    // m_nErgometerTypeDriver used above.
    app.app.m_nErgometrCooperationMode = 1;
    app.app.m_nErgometerType = 1;
    CPhaseData reporting;
    EXPECT_NE(nullptr, reporting.GetLoadReader());
    EXPECT_FALSE(app.app.m_bJumpToNextPhase);
    EXPECT_FALSE(app.app.m_bPanelCreated);
    EXPECT_TRUE(app.app.m_bAutoPhaseControl);
}

TEST_F(PhaseDataTest, PhaseRecordsOfEverySchema)
{
    const Bytes v4 = Bytes().newClass(4, "CPhase").append(PhaseBody(37, 90, 100, 140, 0, "Run", 1.5, 4, 150, 2.5, 6));
    const Bytes v1 = OldHead(1, 80, "Old");
    const Bytes v2 = OldHead(2, 80, "Old").i32(7).i32(5);
    const Bytes v3 = OldHead(3, 80, "Old").f64(7.5).f64(5.5);
    struct {
        const Bytes* bytes;
        int endLoad;
        double g0, g1, s0, s1;
    } const cases[] = {{&v4, 150, 1.5, 2.5, 4, 6}, {&v1, 80, 0, 0, 0, 0}, {&v2, 80, 7, 7, 5, 5}, {&v3, 80, 7.5, 7.5, 5.5, 5.5}};
    // Older records must load as constant phases: the single load of 80 becomes the end load too,
    // and the single grade and speed of schemas 2 and 3 fill both start and end. Schema 1 has
    // neither, so they stay 0.
    for (const auto& c : cases) {
        CPhase* phase = nullptr;
        // Reading through a pointer creates the object, and the test owns it and deletes it.
        LoadWith(c.bytes->data(), [&](CArchive& ar) { ar >> phase; });
        ASSERT_TRUE(phase);
        EXPECT_EQ(c.endLoad, phase->m_nEndLoad);
        EXPECT_DOUBLE_EQ(c.g0, phase->m_dStartGrade);
        EXPECT_DOUBLE_EQ(c.g1, phase->m_dEndGrade);
        EXPECT_DOUBLE_EQ(c.s0, phase->m_dStartSpeed);
        EXPECT_DOUBLE_EQ(c.s1, phase->m_dEndSpeed);
        delete phase;
    }
    // A schema above the current 4 must be refused with badSchema, not read as if it were the
    // newest known layout.
    const Bytes v5 = Bytes().newClass(5, "CPhase").append(PhaseBody(0, 1, 0, 0, 0, "", 0, 0, 0, 0, 0));
    EXPECT_EQ(CArchiveException::badSchema, LoadCause(v5.data(), [](CArchive& ar) {
                  CPhase* phase = nullptr;
                  ar >> phase;
                  delete phase;
              }));
}

TEST_F(PhaseDataTest, PhaseDataStoresSchema4AndReadsOlderOnes)
{
    CPhaseData data;
    data.SetProjectedPhases({Phase(60, 50, 50, "A")});
    data.SetRealPhases({Phase(30, 40, 40, "R")});
    data.SetProgramName("Bruce");
    data.SetTreadmillWay(2);
    CPhase first = data.GetProjectedPhases()[0];
    // The order is projected phases, real phases, averaging flag, name, way. Only the first CPhase
    // carries its class description; the real phase refers back to it.
    const Bytes expected = Bytes()
                               .newClass(4, "CPhaseData")
                               .u16(1)
                               .newClass(4, "CPhase")
                               .append(PhaseBody(0, 60, 50, 0, 0, "A", 0, 0, 50, 0, 0))
                               .u16(1)
                               .u16(0x8003) // class index 3: CPhaseData class, its object, then CPhase
                               .append(PhaseBody(0, 30, 40, 0, 0, "R", 0, 0, 40, 0, 0))
                               .i32(0)
                               .str("Bruce")
                               .i32(2);
    EXPECT_EQ(expected.data(), StoreWith([&](CArchive& ar) { ar << &data; }));

    // Schema 2: projected, real and the averaging flag; name and way stay as new.
    const Bytes v2 = Bytes().newClass(2, "CPhaseData").u16(0).u16(1).append(OldHead(1, 70, "R")).i32(1);
    // The old record ends after the averaging flag, so reading must stop there and not look for a
    // name or a way.
    CPhaseData* loaded = nullptr;
    LoadWith(v2.data(), [&](CArchive& ar) { ar >> loaded; });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(0, loaded->GetProjectedCount());
    EXPECT_EQ(1, loaded->GetRealCount());
    EXPECT_TRUE(loaded->GetAverageReal());
    EXPECT_EQ(CString(), loaded->GetProgramName());
    delete loaded;
}

TEST_F(PhaseDataTest, PhaseFilesByteForByte)
{
    const CString path = PhasesFolder() + "Golden.pht";
    PhaseFile file;
    file.kind = PHASE_FILE_RUN;
    file.way = 1;
    file.phases = {Phase(300, 10, 20, "Phase nr 1", 10, 10, 4, 6), Phase(60, 0, 0, "Cool", 0, 0, 3, 3)};
    file.phases[0].m_nParamFlags = PHASE_BY_TIME | PHASE_GRADE | PHASE_SPEED;
    ASSERT_TRUE(WritePhaseFile(path, file));
    // Kind, way and count come first. The first phase spells out its class: new-class tag, schema
    // 4, name length 6, name. The second uses 0x8001, since here CPhase is the first class in the
    // archive.
    const Bytes golden = Bytes()
                             .i32(0)
                             .i32(1)
                             .u16(2)
                             .u16(0xFFFF)
                             .u16(4)
                             .u16(6)
                             .raw("CPhase")
                             .append(PhaseBody(49, 300, 10, 0, 0, "Phase nr 1", 10, 4, 20, 10, 6))
                             .u16(0x8001)
                             .append(PhaseBody(0, 60, 0, 0, 0, "Cool", 0, 3, 0, 0, 3));
    EXPECT_EQ(golden.data(), ReadAll(path));

    PhaseFile back;
    ASSERT_TRUE(ReadPhaseFile(path, PHASE_FILE_RUN, back));
    EXPECT_EQ(1, back.way);
    ASSERT_EQ(2u, back.phases.size());
    EXPECT_EQ(CString("Cool"), back.phases[1].m_strName);
    EXPECT_EQ(20, back.phases[0].m_nEndLoad);

    // A running file in a bicycle test: kind and way only.
    PhaseFile wrong;
    // A mismatch of kinds still returns success, so a caller has to compare the kind before using
    // the phases.
    ASSERT_TRUE(ReadPhaseFile(path, PHASE_FILE_BIKE, wrong));
    EXPECT_EQ(PHASE_FILE_RUN, wrong.kind);
    EXPECT_TRUE(wrong.phases.empty());
}

TEST_F(PhaseDataTest, OldPhsFilesAndDamagedFiles)
{
    const CString phs = PhasesFolder() + "Old.phs";
    // This older format holds just a count and the phases, the 3 and 5 being the phase's grade and
    // speed. The kind therefore comes from the caller's request, and the way keeps the 2 set
    // beforehand.
    WriteAll(phs, Bytes().u16(1).append(OldHead(2, 75, "Walk")).i32(3).i32(5).data());
    PhaseFile file;
    file.way = 2;
    ASSERT_TRUE(ReadPhaseFile(phs, PHASE_FILE_BIKE, file));
    EXPECT_EQ(PHASE_FILE_BIKE, file.kind);
    EXPECT_EQ(2, file.way);
    ASSERT_EQ(1u, file.phases.size());
    EXPECT_DOUBLE_EQ(3, file.phases[0].m_dEndGrade);

    // A damaged file leaves what the caller had.
    const auto onePhase = [](const Bytes& body) { return Bytes().i32(0).i32(0).u16(1).newClass(4, "CPhase").append(body); };
    // A phase whose length is stored with this status and day count.
    const auto length = [&](unsigned status, double days) {
        // The body is written out because PhaseBody takes seconds and cannot express a status or a
        // day count. In the first use 0.001 days would be a valid 86.4 s, so only the status can
        // cause the refusal.
        return onePhase(Bytes().i32(0).u32(status).f64(days).i32(0).i32(0).i32(0).str("Walk").i32(0).f64(0).f64(3).i32(0).f64(0).f64(3));
    };
    const struct {
        const char* what;
        Bytes bytes;
    } damaged[] = {
        {"cut short", Bytes().i32(0).i32(0).u16(3).newClass(4, "CPhase").i32(1)},
        {"a kind neither running nor bicycle", Bytes().i32(2).i32(0).u16(0)},
        {"a speed that is no number", onePhase(PhaseBody(0, 60, 0, 0, 0, "Walk", 0, std::nan(""), 0, 0, 3))},
        {"an infinite end grade", onePhase(PhaseBody(0, 60, 0, 0, 0, "Walk", 0, 3, 0, HUGE_VAL, 3))},
        {"a length marked as no time", length(1, 0.001)},
        {"a length before the first date", length(0, -2059334.09)},
        {"a length that is no number", length(0, std::nan(""))},
    };
    const CString path = PhasesFolder() + "Damaged.pht";
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        WriteAll(path, c.bytes.data());
        // The target still holds the bicycle phase read above while a running file is requested,
        // so even a kind written before the failure would show.
        EXPECT_FALSE(ReadPhaseFile(path, PHASE_FILE_RUN, file));
        EXPECT_EQ(PHASE_FILE_BIKE, file.kind);
        EXPECT_EQ(1u, file.phases.size());
    }
    EXPECT_FALSE(ReadPhaseFile(PhasesFolder() + "Missing.pht", PHASE_FILE_RUN, file));
}
