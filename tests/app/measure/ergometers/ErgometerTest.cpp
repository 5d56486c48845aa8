#include "measure/ergometers/Ergometer.h"

#include "../MeasureApp.h"

#include "core/Exceptions.h"

#include "platform/core/ArchiveBytes.h"

#include <gtest/gtest.h>

// A phase programme that records what it is asked to do.
class CErgometerTestPhases : public CObject, public IPhaseProgramme {
    DECLARE_SERIAL(CErgometerTestPhases)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_id;
        else
            ar >> m_id;
    }
    BOOL EditPhases(int mask) override
    {
        calls.push_back("edit " + std::to_string(mask));
        return TRUE;
    }
    void ClearPhases() override { calls.push_back("clear"); }
    BOOL HasProjectedPhases() const override { return projected; }

    LONG m_id = 0;
    BOOL projected = FALSE;
    std::vector<std::string> calls;
};

IMPLEMENT_SERIAL(CErgometerTestPhases, CObject, 1)

namespace {

// The stored record of an ergometer with phases whose id is 'id'.
Bytes Stored(unsigned schema, LONG id)
{
    return Bytes().newClass(schema, "CErgometer").newClass(1, "CErgometerTestPhases").i32(id);
}

CErgometer* Load(const std::vector<BYTE>& bytes)
{
    CErgometer* ergometer = nullptr;
    LoadWith(bytes, [&](CArchive& ar) { ar >> ergometer; });
    return ergometer;
}

TEST(ErgometerTest, StoresItsPhaseDataAsAnObjectReference)
{
    MeasureApp app; // an archive makes the record with the phase data, which reads the settings
    auto* phases = new CErgometerTestPhases;
    phases->m_id = 4711;
    CErgometer ergometer(phases, 3, 150);
    std::vector<BYTE> bytes = StoreWith([&](CArchive& ar) { ar << &ergometer; });
    EXPECT_EQ(Stored(1, 4711).data(), bytes);

    CErgometer* loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    auto* loadedPhases = DYNAMIC_DOWNCAST(CErgometerTestPhases, loaded->m_pPhaseData);
    ASSERT_TRUE(loadedPhases);
    EXPECT_EQ(4711, loadedPhases->m_id);
    // The phase data is handed over with the record.
    delete loaded->m_pPhaseData;
    delete loaded;
    delete phases;
}

TEST(ErgometerTest, AnotherSchemaIsRefused)
{
    MeasureApp app; // an archive makes the record with the phase data, which reads the settings
    for (unsigned schema : {0u, 2u}) {
        SCOPED_TRACE(schema);
        EXPECT_EQ(CArchiveException::badSchema, LoadCause(Stored(schema, 1).data(), [](CArchive& ar) {
                      CErgometer* ergometer = nullptr;
                      ar >> ergometer;
                  }));
    }
    EXPECT_EQ(-1, LoadCause(Stored(1, 1).data(), [](CArchive& ar) {
                  CErgometer* ergometer = nullptr;
                  ar >> ergometer;
                  delete ergometer->m_pPhaseData;
                  delete ergometer;
              }));
}

TEST(ErgometerTest, ThePortIsTheLoadReportingLineAndStaysClosed)
{
    MeasureApp app; // an archive makes the record with the phase data, which reads the settings
    CErgometer ergometer(nullptr, 3, 150);
    const SerialPortSettings& line = ergometer.m_pPort->Settings();
    EXPECT_EQ(DWORD(3), line.port);
    EXPECT_EQ(DWORD(1200), line.baudRate);
    EXPECT_EQ(EVENPARITY, line.parity);
    EXPECT_EQ(TWOSTOPBITS, line.stopBits);
    EXPECT_FALSE(ergometer.m_pPort->IsOpen());
}

TEST(ErgometerTest, CommandsGoToThePhaseData)
{
    MeasureApp app; // an archive makes the record with the phase data, which reads the settings
    struct {
        int command;
        BOOL projected;
        std::vector<std::string> calls;
    } cases[] = {
        {1, FALSE, {"edit 6143"}}, {2, TRUE, {"clear"}}, {4, TRUE, {"edit 0"}}, {4, FALSE, {"clear"}},
        {8, FALSE, {"edit -1"}},   {3, TRUE, {}},        {5, TRUE, {}},         {6, TRUE, {}},
        {7, TRUE, {}},             {0, TRUE, {}},        {16, TRUE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto* phases = new CErgometerTestPhases;
        phases->projected = c.projected;
        CErgometer ergometer(phases, 0, 0);
        ergometer.DoCommand(c.command);
        EXPECT_EQ(c.calls, phases->calls);
        delete phases;
    }
    CErgometer without(nullptr, 0, 0);
    without.DoCommand(1); // nothing to forward to
}

} // namespace
