// Object arrays that own their elements, as the measurement records keep them (breaths, online
// samples, markers): archived as the framework stores an object array, loaded element by element
// so that a failure part-way leaves every element read so far owned by the array.
#pragma once

#include "core/Array.h"

// Deletes every element and empties the array.
void DeleteOwnedObjects(CObArray& objects);
// Storing: count, then each object with its class. Loading: replaces the elements with new objects
// of class pClass (a null element or another class is an archive exception).
void SerializeOwnedObjects(CArchive& ar, CObArray& objects, const CRuntimeClass* pClass);
