// The maker's private clipboard format "CF_KELM_BINARY", through which the programs of the system
// pass archived records to each other.
#pragma once

#include "core/MemFile.h"

// Puts the file's memory block on the emptied clipboard under "CF_KELM_BINARY"; the clipboard
// then owns the block (the file is left empty). 1 on success; 0 when the format cannot be
// registered or a clipboard step fails, the file keeping its bytes when the block was not taken.
int WriteClipboardData(CSharedFile& file);
// Empties the file and, when the clipboard holds "CF_KELM_BINARY", copies its bytes into the file
// and rewinds it; the clipboard keeps its block. 1 when bytes were copied, else 0.
int ReadClipboardData(CMemFile& file);
