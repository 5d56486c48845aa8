#include "framework/TolmarInit.h"

#include "core/Object.h"
#include "core/Resources.h"

#include "../../resources/Tolmar/resource.h"

BOOL InitTolmar()
{
    // One resource and one class of the library stand for its links in the two chains.
    return Resources::FindDialog(IDD_BREVAN_LINK) != nullptr && CRuntimeClass::FromName("CPatientData") != nullptr;
}
