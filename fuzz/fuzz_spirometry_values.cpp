// Reads arbitrary bytes as the spirometry program's parameter file (".prm"). A file is either read
// whole or refused with the archive's exception, and then the values the test held before are
// still all it holds. A file read as good holds each value under its own name, every value a
// number (finite), and stores and loads back to the very same values.
#include "FuzzArchive.h"
#include "FuzzFiles.h"

#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"

#include "core/Exceptions.h"

#include <cmath>
#include <cstring>

namespace {

void Fail(const char* what) { FuzzFiles::Fail("fuzz_spirometry_values", what); }

bool Same(const CSingleParam& a, const CSingleParam& b)
{
    const double va = a.GetParamValue(), vb = b.GetParamValue();
    const DATE ta = a.GetParamTime(), tb = b.GetParamTime();
    return a.GetParamName() == b.GetParamName() && std::memcmp(&va, &vb, sizeof va) == 0 &&
           std::memcmp(&ta, &tb, sizeof ta) == 0 && a.GetParamTime().GetStatus() == b.GetParamTime().GetStatus();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CString path(FuzzFiles::Write("Nowak Anna.prm", data, size).c_str());
    CSingleParamMap values;
    CSingleParam held;
    held.SetParamName("held");
    values.SetBVParam(&held);
    try {
        values.Read(path);
    } catch (CArchiveException* e) {
        e->Delete();
        if (values.GetCount() != 1 || !values.Has("held"))
            Fail("a refused file changed the values held");
        return 0;
    }
    CSingleParamMap copy;
    try {
        FuzzArchive::Load(FuzzArchive::Store([&](CArchive& ar) { values.Serialize(ar); }),
                          [&](CArchive& ar) { copy.Serialize(ar); });
    } catch (CArchiveException* e) {
        e->Delete();
        Fail("values read as good do not load back");
    }
    if (copy.GetCount() != values.GetCount())
        Fail("values read as good load back as others");
    for (POSITION pos = values.GetStartPosition(); pos;) {
        CString key;
        CObject* object = nullptr;
        values.GetNextAssoc(pos, key, object);
        const auto* value = static_cast<const CSingleParam*>(object);
        if (value->GetParamName() != key)
            Fail("a value filed under another name was read as good");
        if (!std::isfinite(value->GetParamValue()))
            Fail("a value that is no number was read as good");
        const CSingleParam* again = copy.GetBVParam(key);
        if (!again || !Same(*value, *again))
            Fail("values read as good load back as others");
    }
    return 0;
}
