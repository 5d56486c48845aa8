// The library's place in the program's chains of resources and serialisable classes.
//
// The library joins both chains while it loads (its resource tables and run-time classes register
// themselves with the platform's one registry per process) and leaves them when it unloads, so a
// framework application finds the library's dialogs, strings and classes by id and by name
// without a call. InitTolmar is for callers that are not framework applications (another library,
// a tool): it makes sure the library is loaded and tells whether both chains reach it.
#pragma once

#include "core/Types.h"

// TRUE when the library's resources and its serialisable classes are found through the chains.
BOOL InitTolmar();
