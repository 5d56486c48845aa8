// What the owning string-to-object maps of this folder share: their archive (the count, then key
// and object of each entry, each object of the map's class) and the release of their objects.
#pragma once

#include "core/Map.h"

namespace OwnedMap {

// Loading first destroys what the map holds; an entry whose object is null or whose key comes twice
// is a broken archive.
void Serialize(CMapStringToOb& map, CArchive& ar, const CRuntimeClass* pObjectClass);
void DeleteAll(CMapStringToOb& map);
inline int Has(const CMapStringToOb& map, const char* key)
{
    CObject* found = nullptr;
    return key && map.Lookup(key, found) ? 1 : 0;
}

} // namespace OwnedMap
