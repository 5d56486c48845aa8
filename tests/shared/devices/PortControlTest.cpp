/*
 * Checks how logical output numbers become bits on the card's ports, and how the table behind that
 * mapping is loaded from the settings store. On and Off take a list whose last value decides what
 * happens: kApplyAll writes the whole state, kApplyListed the named outputs, other ends just
 * record. The fixture gives each test an empty store in a temporary directory, so a test writes
 * its codes with SetCode before it calls LoadConfig. The code table is reached through static
 * calls and is shared between CPortControl objects.
 */
#include "CardFixture.h"

#include "devices/PortControl.h"
#include "support/TempDir.h"

#include <cstdlib>

namespace {

// The card's control outputs with a settings store of their own.
class PortControlTest : public CardTest {
protected:
    PortControlTest()
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        // Drops a store that is still open under an earlier path, so that the next access uses the
        // one named above.
        Registry::Close();
    }
    ~PortControlTest() override
    {
        // Closed before the temporary directory, a member, is removed.
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }

    // Writes of the test so far to 'port', in order.
    std::vector<BYTE> WritesTo(WORD port) const
    {
        std::vector<BYTE> bytes;
        for (auto [written, value] : io.Writes())
            if (written == port)
                bytes.push_back(value);
        return bytes;
    }

    static void SetValue(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Control Config", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A code holds the group in the upper 16 bits and the bit number in the lower ones, or -1 for
    // an unassigned output. The value name has two digits: 5 is stored as "Ctrl 05".
    static void SetCode(int ctrl, int code)
    {
        CString name;
        name.Format("Ctrl %02d", ctrl);
        SetValue(name, REG_DWORD, &code, sizeof code);
    }

    TempDir m_dir;
};

// The output ports of records 1 and 2 lie one above their base, 0x2A4 and 0x2A8; record 3 has its
// first output port at the base itself.
constexpr WORD kGroup0 = 0x2A5, kGroup1 = 0x2A9, kPortA3 = 0x2AC;

TEST_F(PortControlTest, OnWithMinusTwoAppliesTheWholeState)
{
    CPortControl control;
    control.On(3, 5, CPortControl::kApplyAll);
    EXPECT_TRUE(control.IsOn(3));
    EXPECT_TRUE(control.IsOn(5));
    EXPECT_FALSE(control.IsOn(4));
    EXPECT_EQ(LastWrite(kGroup0), 0xD7); // bits 3 and 5 cleared, the others set
    // No output of this group was named, yet its port is written too, as all off.
    EXPECT_EQ(LastWrite(kGroup1), 0xFF);
    EXPECT_EQ(KelmComActivePort(), 1);
}

TEST_F(PortControlTest, OnWithMinusFourSwitchesTheListedOutputsAndTheGroupTwoSupply)
{
    CPortControl control;
    control.On(20, CPortControl::kApplyListed);
    // Outputs from 16 on are in group 2, so 20 is bit 4. Output 23, bit 7, is the supply and comes
    // on without being listed: 0x10 | 0x80 = 0x90.
    EXPECT_EQ(LastWrite(kPortA3), BYTE(~0x90)); // group 2 bits 4 and 7
    EXPECT_TRUE(control.IsOn(20));
    EXPECT_TRUE(control.IsOn(23));
    control.Off(20, CPortControl::kApplyListed);
    EXPECT_EQ(LastWrite(kPortA3), BYTE(~0x80)); // the supply stays on
}

TEST_F(PortControlTest, ListEndsOtherThanMinusTwoAndMinusFourOnlyRecord)
{
    CPortControl control;
    // 70 is itself the list end here, so the list names no output.
    control.On(70);
    EXPECT_FALSE(control.IsAnyOn());
    const size_t before = io.Writes().size();
    control.On(3, CPortControl::kApplyAll);
    ASSERT_TRUE(control.IsOn(3));
    const size_t applied = io.Writes().size();
    EXPECT_GT(applied, before);
    // The state changes but no port is written: the card keeps output 3 on until something is
    // applied.
    control.Off(3, -1);
    EXPECT_FALSE(control.IsOn(3));
    EXPECT_EQ(io.Writes().size(), applied);
}

TEST_F(PortControlTest, UnassignedOutputsAreSkippedEvenAsTheSupply)
{
    SetCode(23, -1);
    CPortControl control;
    ASSERT_EQ(control.LoadConfig(), CString());
    control.On(20, 41, 40, CPortControl::kApplyListed); // 40 is unassigned by default
    // With output 23 unassigned no supply bit is added, so bit 4 alone goes low.
    EXPECT_EQ(LastWrite(kPortA3), BYTE(~0x10));
    EXPECT_FALSE(control.IsOn(23));
    EXPECT_FALSE(control.IsOn(40));
    control.OnAll(CPortControl::kApplyAll);
    EXPECT_EQ(LastWrite(kGroup0), 0x00);
    EXPECT_EQ(LastWrite(kPortA3), 0x80); // all of port A but the unassigned supply
    EXPECT_EQ(LastWrite(kPortA3 + 2), 0x00);
    EXPECT_FALSE(control.IsOn(23));
    control.OffAll(CPortControl::kApplyAll);
    EXPECT_FALSE(control.IsAnyOn());
    EXPECT_EQ(LastWrite(kGroup0), 0xFF);
}

TEST_F(PortControlTest, SwitchingOutputsLeavesTheActiveRecordAsItWas)
{
    parallel.SetChannels({0x0001, 0x8002});
    KelmComSwitchPort(5);
    CPortControl control;
    // One output from each of the groups 0, 1 and 2, so the call has to reach three records while
    // record 5 is active.
    control.On(0, 9, 30, CPortControl::kApplyAll);
    card2.SetInputs(0x20);
    // Inputs start at bit 5 of record 2: 0x20 is input 0. There is no input 3, which reads as off.
    EXPECT_TRUE(control.IsStateOn(0, 0));
    EXPECT_FALSE(control.IsStateOn(1, 0));
    EXPECT_FALSE(control.IsStateOn(3, 0));
    EXPECT_EQ(KelmComActivePort(), 5);
    tagKelmPort p{};
    ASSERT_EQ(KelmComReadPort(&p), 0);
    // Read from the parallel port: 0x8002 is sign and magnitude, so -2. It shows that the port
    // still works after the switching, beyond the record number being right.
    EXPECT_EQ(p.value[1], -2);
    KelmComSwitchPort(1);
}

TEST_F(PortControlTest, TheConfigurationComesFromTheSettingsStore)
{
    SetCode(0, (2 << 16) | 5);
    SetCode(1, -1);
    SetCode(2, (1 << 16) | 9);
    const char text[] = "x";
    // The right name with the wrong type: loading stops here and returns this name.
    SetValue("Ctrl 05", REG_SZ, text, sizeof text);
    SetCode(6, (0 << 16) | 1); // would be invalid, but loading stopped before it

    CPortControl control;
    EXPECT_EQ(control.LoadConfig(), CString("Ctrl 05"));
    EXPECT_EQ(CPortControl::GetCtrlCode(0), (2 << 16) | 5);
    EXPECT_EQ(CPortControl::GetCtrlCode(1), -1);
    EXPECT_EQ(CPortControl::GetCtrlCode(2), (1 << 16) | 9);
    // Outputs 0 to 7 default to bits 8 to 15 of group 0, so output 3 is bit 8 + 3 = 11.
    EXPECT_EQ(CPortControl::GetCtrlCode(3), (0 << 16) | 11); // missing: the default, now written
    EXPECT_EQ(CPortControl::GetCtrlCode(5), (0 << 16) | 13); // the rest keep their defaults
    EXPECT_EQ(CPortControl::GetCtrlCode(6), (0 << 16) | 14);
    EXPECT_EQ(CPortControl::GetCtrlCode(39), (2 << 16) | 23);
    EXPECT_EQ(CPortControl::GetCtrlCode(40), -1);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Control Config", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Ctrl 03", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 11u);
    // The query stores the size it found in this variable, so it is set again before each use.
    size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Ctrl 12", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND); // not reached
    RegCloseKey(key);

    // A second object does not reset the loaded table.
    CPortControl second;
    EXPECT_EQ(CPortControl::GetCtrlCode(0), (2 << 16) | 5);
}

TEST_F(PortControlTest, AnInvalidCodeStopsLoadingAndMissingValuesAreCreated)
{
    SetCode(12, (0 << 16) | 3); // bits 0-7 of group 0 are not outputs of the card
    CPortControl control;
    EXPECT_EQ(control.LoadConfig(), CString("Ctrl 12"));
    // The refused code is not taken over: output 12 keeps its default, bit 12 of group 1.
    EXPECT_EQ(CPortControl::GetCtrlCode(12), (1 << 16) | 12);
    SetCode(12, -1);
    // -1 is a valid code, so this load runs to the end and creates the values still missing, up to
    // the "Ctrl 64" checked below.
    EXPECT_EQ(control.LoadConfig(), CString());
    EXPECT_EQ(CPortControl::GetCtrlCode(12), -1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Control Config", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Ctrl 64", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(int(value), -1);
    RegCloseKey(key);
}

} // namespace
