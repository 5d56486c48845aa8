// The resource chain: the compiled resource tables of the program and its libraries, looked up by
// numeric id. The program's tables are searched first, then each library's in the order the
// libraries were loaded; within a module the interface language is tried first, then English, as
// the framework finds a resource in one module before it moves on to the next.
#pragma once

#include "core/ResourceTypes.h"

namespace Resources {

// Adds a table to the chain. Tables of one module (same name) form one link of the chain, whose
// place is fixed by its first table. Called by the code the resource compiler emits, while the
// binary loads; UnregisterTable undoes it when a library unloads.
void RegisterTable(const ResourceTable& table);
void UnregisterTable(const ResourceTable& table);

// Each returns nullptr when no module has the id in the interface language or in English.
const char* FindString(UINT id);
const DialogTemplate* FindDialog(UINT id);
const MenuTemplate* FindMenu(UINT id);
const AcceleratorTable* FindAccelerators(UINT id);
const ToolbarTemplate* FindToolbar(UINT id);
const ImageResource* FindBitmap(UINT id);
const ImageResource* FindIcon(UINT id);

void SetLanguage(Language language);
Language GetLanguage();

} // namespace Resources
