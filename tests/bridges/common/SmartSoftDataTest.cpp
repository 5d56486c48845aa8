// The SmartSoft records and the patient file's text, from bytes assembled by hand.
#include "SmartFile.h"
#include "SmartSoftData.h"
#include "TombelSlot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PascalFieldToString, ReadsTheCountWithinTheFieldAndTheBytesGiven)
{
    struct Case {
        std::vector<BYTE> bytes;
        SmartSoftPatientRecord::Field field;
        const char* expected;
    };
    const Case cases[] = {
        {{1, 'X', 'Y'}, {0, 28}, "X"},              // one character is kept
        {{0, 'X'}, {0, 28}, ""},
        {{3, 'A', 'B', 'C', 'D'}, {0, 28}, "ABC"},  // no zero after the text
        {{200, 'A', 'B', 'C'}, {0, 2}, "AB"},       // a count above the capacity
        {{200, 'A', 'B', 'C'}, {0, 28}, "ABC"},     // a count beyond the bytes given
        {{5}, {0, 28}, ""},
        {{9, 9, 'Q'}, {1, 10}, "Q"},                // a field inside the record
        {{1, 'A'}, {2, 10}, ""},                    // a field beyond the bytes given
    };
    for (const Case& c : cases)
        EXPECT_EQ(PascalFieldToString(c.bytes.data(), c.bytes.size(), c.field), CString(c.expected));
}

TEST(SmartFile, ComposesSevenTaggedLinesAndBlanksControlBytes)
{
    SmartSoftPatientRecord patient;
    patient.patientCode = "A\r\n002Forged";
    patient.surname = CString("Wi\x9C" "niewski"); // "Wiśniewski", bytes as they come
    patient.firstName = "Ewa\tMaria";
    patient.birthDate = "1975/01/02";
    patient.male = false;
    patient.height = 65535;
    patient.weight = 0;
    EXPECT_EQ(CSmartFile::Compose(patient), CString("000A  002Forged\r\n001Wi\x9C" "niewski\r\n002Ewa Maria\r\n"
                                                    "0031975/01/02\r\n004F\r\n01165535\r\n0120\r\n"));
}

TEST(TombelSlot, WordsNameARowAndALeadWithinTheReport)
{
    EXPECT_EQ(CTombelSlot::Word(4, 7), 0x0704);
    EXPECT_EQ(CTombelSlot::ListWord(0), 0x0000);
    EXPECT_EQ(CTombelSlot::ListWord(13), 0x0101);           // second wave, second lead
    EXPECT_EQ(CTombelSlot::ListWord(CTombelSlot::ListSize - 1), 0x0B0A);
    EXPECT_TRUE(CTombelSlot::Names(0x0B0A));
    EXPECT_FALSE(CTombelSlot::Names(CTombelSlot::Empty));
    EXPECT_FALSE(CTombelSlot::Names(0x000B)); // row above 10
    EXPECT_FALSE(CTombelSlot::Names(0x0C00)); // lead above 11
}

} // namespace
