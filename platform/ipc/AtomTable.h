// Names registered for the whole session (window messages and clipboard formats): the same name,
// in any letter case, gets the same number in every program, from 0xC000 up.
#pragma once

#include "core/String.h"

namespace AtomTable {

// The number of 'name', registering it when it is new; 0 for an empty or over-long name, a full
// table or a table that cannot be written.
UINT Register(const CString& name);
// The name registered under 'number' (as first registered), or "" when there is none.
CString Name(UINT number);

} // namespace AtomTable
