// The selection word of one Tombel slot: (lead index << 8) | wave row, 0xFFFF for an empty slot.
// The wave row indexes the [Params] rows of the Cardiax report, the lead the twelve leads.
#pragma once

#include "core/Types.h"

class CTombelSlot {
public:
    static constexpr WORD Empty = 0xFFFF;
    static constexpr int WaveCount = 11;
    static constexpr int LeadCount = 12;
    // Rows of the report's [Params] section, in wave-row order.
    static constexpr const char* WaveNames[WaveCount] = {"Pa", "P'a", "Qa", "Qd", "Ra", "Rd",
                                                         "Sa", "Sd", "R'a", "R'd", "S'a"};
    static constexpr const char* LeadNames[LeadCount] = {"I",  "II", "III", "aVR", "aVL", "aVF",
                                                         "V1", "V2", "V3",  "V4",  "V5",  "V6"};

    static WORD Word(int wave, int lead) { return WORD((lead << 8) | wave); }
    static int Wave(WORD word) { return word & 0xFF; }
    static int Lead(WORD word) { return word >> 8; }
    // The word names a row and a lead of the report (an empty slot or one out of range does not).
    static bool Names(WORD word) { return word != Empty && Wave(word) < WaveCount && Lead(word) < LeadCount; }
    // Word of Vamber's list of the 132 possible words, which runs wave by wave with the lead
    // inside each wave.
    static WORD ListWord(int index) { return Word(index / LeadCount, index % LeadCount); }
    static constexpr int ListSize = WaveCount * LeadCount;
};
