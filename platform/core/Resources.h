// The resource chain: string tables of the program and its libraries, looked up by id in the
// interface language, falling back to English.
#pragma once

#include "core/Types.h"

#include <cstddef>

namespace Resources {

// Language identifiers as the framework's primary language ids.
enum Language : WORD { English = 0x09, Polish = 0x15, Hungarian = 0x0E };

struct StringEntry {
    UINT id;
    const char* text; // Windows-1250 bytes
};

struct StringTable {
    const char* module;   // deliverable the table belongs to
    Language language;
    const StringEntry* entries; // sorted by id
    std::size_t count;
};

// Adds a table to the chain; modules registered earlier are searched first.
void RegisterStringTable(const StringTable& table);
// Text of string 'id' in the interface language, else in English, else nullptr.
const char* FindString(UINT id);

void SetLanguage(Language language);
Language GetLanguage();

} // namespace Resources
