// Loads arbitrary bytes as a test file through the document's load, as opening a file runs it: the
// first byte picks the file type (".vmr", a laboratory test; ".lmr", a big-ergometer test), the
// rest is the archive. A file either loads whole or is refused with the framework's exception (the
// opening then reports it); a file that loads is then made into rows and evaluated as an opened
// test is, and stores again to a file that loads again.
#include "FuzzArchive.h"
#include "FuzzFiles.h"

#include "documents/VamberDoc.h"
#include "application/VamberApp.h"
#include "measure/rows/FullBreathMap.h"

#include "core/Exceptions.h"
#include "core/WinStyles.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <vector>

namespace {

// The laboratory test's and the big-ergometer test's templates, in the program's template order.
constexpr int kLaboratoryTemplate = 0;
constexpr int kBigErgometerTemplate = 4;

CVamberDoc* g_documents[2] = {};

void Fail(const char* what) { FuzzFiles::Fail("fuzz_test_file", what); }

// A message box (a file without real phases says so) takes the answer that changes nothing.
int Decline(const CString&, const CString&, UINT type)
{
    switch (type & 0xF) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// True when the bytes load into the document; the framework's exceptions are a refused file.
bool Load(CVamberDoc& document, const std::vector<BYTE>& bytes)
{
    try {
        FuzzArchive::Load(bytes, [&](CArchive& ar) {
            ar.m_pDocument = &document;
            document.Serialize(ar);
        });
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program on a drive C: and a settings store of the target's own, without a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VAMBER_DRIVE_C", (FuzzFiles::Folder() / "drive_c").c_str(), 1);
    setenv("VAMBER_SETTINGS", (FuzzFiles::Folder() / "settings.db").c_str(), 1);
    static int argc = 1;
    static char name[] = "fuzz_test_file";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    UiHooks::SetMessageBoxHandler(Decline);
    auto* app = new CVamberApp;
    app->SetRegistryKey("Kelm");
    app->AddDocTemplates();
    g_documents[0] = static_cast<CVamberDoc*>(app->GetDocTemplate(kLaboratoryTemplate)->CreateNewDocument());
    g_documents[1] = static_cast<CVamberDoc*>(app->GetDocTemplate(kBigErgometerTemplate)->CreateNewDocument());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CVamberDoc& document = *g_documents[data[0] % 2];
    if (!Load(document, std::vector<BYTE>(data + 1, data + size)))
        return 0;
    // What the opening does with a file that loaded.
    document.m_pFullBreathMap->RebuildAllRows();
    document.ComputePredictedValues();
    document.ComputeTestResults();
    const std::vector<BYTE> stored = FuzzArchive::Store([&](CArchive& ar) {
        ar.m_pDocument = &document;
        document.Serialize(ar);
    });
    if (!Load(document, stored))
        Fail("a test that loaded does not load again once stored");
    return 0;
}
