#include "predict/Predict.h"

#include "controls/CheckArray.h"
#include "core/AtomicFile.h"
#include "core/FileSystem.h"
#include "core/Handle.h"
#include "core/Kernel.h"
#include "core/Paths.h"
#include "core/WinStyles.h"
#include "parameters/TestIds.h"
#include "predict/PredictConfigureDlg.h"
#include "utilities/Numbers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

struct BuiltInAuthor {
    const char* name;
    const char* code;
    bool enabled;
};

// The built-in list, in its order; the functions are bound in CPredict::Init, entry by entry.
// Names are Windows-1250 ("\x9f" z acute, "\xf3" o acute, "\xb3" l stroke).
const BuiltInAuthor BuiltInAuthors[] = {
    {"ERS: Caucasian", "E", true},
    {"ERS: Other/mixed", "Eo", true},
    {"Zapletal", "Z", true},
    {"Cherniack", "C", true},
    {"Macfie", "Mc", true},
    {"Ulmer", "U", true},
    {"Keller-Herzog", "Kh", true},
    {"Knudson", "K", false},
    {"Morris", "M", true},
    {"Forche", "F", true},
    {"Billiet", "B", true},
    {"Cotes", "C", true},
    {"Inst. Gru\x9f" "licy w Rabce", "Im", false},
    {"Inst. Gru\x9f" "licy i Chor\xf3" "b P\xb3" "uc", "Ig", true},
    {"Hankinson", "H", true},
    {"NHANES: Caucasian", "Ha", true},
    {"NHANES: Mexican-American", "Ha", true},
    {"NHANES: African-American", "Ha", true},
    {"NHANES: Other/mixed", "Ho", true},
    {"Polgar", "P", true},
    {"Crapo", "Cr", true},
    {"HSE", "Hs", true},
    {"Kuster", "Ku", true},
    {"Quantier", "Q", true},
    {"GLI: Caucasian", "G", true},
    {"GLI: Afr. Am.", "G", true},
    {"GLI: N East Asia", "G", true},
    {"GLI: S East Asia", "G", true},
    {"GLI: Other/mixed", "G", true},
    {"Black/Hyatt", "BH", true},
};

constexpr const char* ConfigKey = "Predict Config";
constexpr const char* ConfigValue = "Package 1";
constexpr UINT IdsConfigBusy = 41046;
constexpr UINT IdsConfigNotSaved = 41047;
constexpr UINT IdsConfigTitle = 41049;

// The author list as the check list stores it. A stored text is applied only when it is whole:
// pairs of a known name and "0"/"1", no name twice; anything else keeps the list as it is (the
// built-in configuration when the engine is being built).
class AuthorCheckArray : public CCheckArray {
public:
    AuthorCheckArray() { SetRegKey(ConfigKey, ConfigValue, TRUE); }

    void SetConfig(const char* text) override
    {
        m_bRejected = !IsWhole(text);
        if (!m_bRejected)
            CCheckArray::SetConfig(text);
    }
    bool Rejected() const { return m_bRejected; }

private:
    bool IsWhole(const char* text) const
    {
        const std::vector<CString> items = SplitConfig(text);
        if (items.size() % 2 != 0)
            return false;
        std::vector<bool> seen(size_t(GetSize()), false);
        for (size_t k = 0; k < items.size(); k += 2) {
            const int i = GetIndex(items[k]);
            if (i < 0 || seen[size_t(i)] || (items[k + 1] != "0" && items[k + 1] != "1"))
                return false;
            seen[size_t(i)] = true;
        }
        return true;
    }

    bool m_bRejected = false;
};

// The list as check-list elements (name, code, flag) in its order.
std::unique_ptr<AuthorCheckArray> MakeCheckArray(const std::vector<CPredictAuthor>& authors)
{
    auto list = std::make_unique<AuthorCheckArray>();
    for (const CPredictAuthor& a : authors) {
        auto element = std::make_unique<CCheckElementStr>(a.name, a.code);
        element->SetActive(a.enabled);
        list->Add(element.release());
    }
    return list;
}

// The list that the configuration dialog edits: the present configuration, with the built-in one
// as the default that the dialog's Reset brings back.
std::unique_ptr<AuthorCheckArray> MakeDialogList(const std::vector<CPredictAuthor>& authors)
{
    std::vector<CPredictAuthor> builtIn;
    for (const BuiltInAuthor& a : BuiltInAuthors)
        builtIn.push_back({a.name, a.code, a.enabled, nullptr});
    auto list = MakeCheckArray(builtIn);
    list->SaveCurrentConfigAsDefault();
    list->SetConfig(MakeCheckArray(authors)->GetConfig());
    return list;
}

// "PredictMutex", created (not owned) once per process, kept while the library is loaded.
HANDLE PredictMutex()
{
    static HANDLE mutex = CreateMutex(nullptr, FALSE, "PredictMutex");
    return mutex;
}

} // namespace

CPredict::CPredict()
{
    Init();
}

CPredict::CPredict(int age, int height, double weight, int male, UINT precision)
{
    SetData(age, height, weight, male, precision);
    Init();
}

CPredict::~CPredict() = default;

void CPredict::Init()
{
    BuildDefaultAuthors();
    LoadConfig();
}

void CPredict::BuildDefaultAuthors()
{
    static const CPredictAuthor::Function functions[] = {
        &CPredict::ECCS, &CPredict::ECCSOther, &CPredict::Zapletal, &CPredict::Cherniack,
        &CPredict::Macfie, &CPredict::Ulmer, &CPredict::KellerHerzog, &CPredict::Knudson,
        &CPredict::Morris, &CPredict::Forche, &CPredict::Billiet, &CPredict::Cotes,
        &CPredict::IMiDRabka, &CPredict::IGChPWawa, &CPredict::Hankinson, &CPredict::Hanes,
        &CPredict::HanesMexicanAmerican, &CPredict::HanesAfricanAmerican, &CPredict::HanesOther,
        &CPredict::Polgar, &CPredict::Crapo, &CPredict::HSE, &CPredict::Kuster,
        &CPredict::ECCS, // "Quantier" gives the ERS equations
        &CPredict::GLI2012, &CPredict::GLI2012Afr, &CPredict::GLI2012NEAsia, &CPredict::GLI2012SEAsia,
        &CPredict::GLI2012Other, &CPredict::BlackHyatt,
    };
    static_assert(std::size(functions) == std::size(BuiltInAuthors));

    m_authors.clear();
    for (std::size_t i = 0; i < std::size(BuiltInAuthors); ++i)
        m_authors.push_back({BuiltInAuthors[i].name, BuiltInAuthors[i].code, BuiltInAuthors[i].enabled, functions[i]});
}

void CPredict::SetData(int age, int height, double weight, int male, UINT precision)
{
    m_age = age < 0 ? UnknownAge : age;
    m_height = std::max(height, 0);
    m_weight = weight > 0.0 ? weight : 0.0;
    m_male = male;
    m_precision = std::min(precision, 5u);
}

double CPredict::Round(double v) const
{
    return ::Round(v, m_precision);
}

double CPredict::LookUp(const char* testId, int paramIndex, CString& author, double* pSD, double* pSR)
{
    double result = NoValue;
    double sd = NoValue;
    double sr = NoValue;
    for (const CPredictAuthor& a : m_authors) {
        if (!a.enabled)
            continue;
        double v = (this->*a.function)(testId, paramIndex, &sd, &sr);
        if (v != NoValue) {
            result = v;
            author = a.code;
            break;
        }
    }
    if (pSD)
        *pSD = sd;
    if (pSR)
        *pSR = sr;
    return result;
}

double CPredict::GetSR(const char* testId, int paramIndex, double measured)
{
    m_measured = measured;
    CString author;
    double sd = NoValue;
    double sr = NoValue;
    LookUp(testId, paramIndex, author, &sd, &sr);
    return sr;
}

CString CPredict::GetAuthors(const char* separator, bool bEnabledOnly) const
{
    CString text;
    bool first = true;
    for (const CPredictAuthor& a : m_authors) {
        if (bEnabledOnly && !a.enabled)
            continue;
        if (!first)
            text += separator ? separator : ", ";
        text += "(" + a.code + ") - " + a.name;
        first = false;
    }
    return text;
}

int CPredict::FindAuthor(const char* name) const
{
    for (std::size_t i = 0; i < m_authors.size(); ++i)
        if (m_authors[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void CPredict::EnableAuthor(int i, bool enabled)
{
    m_authors.at(static_cast<std::size_t>(i)).enabled = enabled;
}

void CPredict::MoveAuthor(int from, int to)
{
    const auto count = static_cast<int>(m_authors.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    auto first = m_authors.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

void CPredict::RestoreDefaultAuthors()
{
    BuildDefaultAuthors();
}

void CPredict::ApplyCheckArray(const CCheckArray& list)
{
    // Names are unique in the list, so each element finds its author.
    std::vector<CPredictAuthor> ordered;
    for (int i = 0; i < list.GetSize(); ++i) {
        const int k = FindAuthor(list.GetName(i));
        if (k < 0)
            continue;
        ordered.push_back(m_authors[size_t(k)]);
        ordered.back().enabled = list.IsActive(i) != 0;
        m_authors[size_t(k)].name.Empty(); // found once only
    }
    for (const CPredictAuthor& a : m_authors)
        if (!a.name.IsEmpty())
            ordered.push_back(a);
    m_authors = std::move(ordered);
}

CString CPredict::GetConfig() const
{
    const auto list = MakeCheckArray(m_authors);
    return list->GetConfig();
}

bool CPredict::SetConfig(const char* text)
{
    const auto list = MakeCheckArray(m_authors);
    list->SetConfig(text);
    if (list->Rejected())
        return false;
    ApplyCheckArray(*list);
    return true;
}

bool CPredict::LoadConfig()
{
    const auto list = MakeCheckArray(m_authors);
    if (!list->SerialConfig(TRUE) || list->Rejected())
        return false;
    ApplyCheckArray(*list);
    return true;
}

bool CPredict::StoreConfig() const
{
    const auto list = MakeCheckArray(m_authors);
    return list->SerialConfig(FALSE) != 0;
}

int CPredict::Configure(CPredictConfigureUi& ui)
{
    HANDLE mutex = PredictMutex();
    for (;;) {
        // Without the mutex object nothing tells whether another program is changing the
        // configuration: treated as held elsewhere.
        const DWORD taken = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
        if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED)
            break;
        if (!ui.AskRetry(IdsConfigBusy))
            return 0;
    }
    const auto list = MakeDialogList(m_authors);
    const bool confirmed = ui.RunDialog(*list, IdsConfigTitle) == IDOK;
    if (confirmed) {
        ApplyCheckArray(*list);
        while (!StoreConfig() && ui.AskRetry(IdsConfigNotSaved)) {
        }
    }
    ReleaseMutex(mutex);
    return confirmed ? 1 : 0;
}

int CPredict::Configure()
{
    CPredictConfigureDlg ui;
    return Configure(ui);
}

CString CPredict::DefaultGliTableFile()
{
    return "C:\\KELM\\gli2012.csv";
}

void CPredict::SetGliTableFile(const CString& path)
{
    m_gliFile = path;
    m_gliLoaded = false;
    m_gliNoticeTaken = false;
}

bool CPredict::InstallGliTableFile()
{
    // Written whole under a temporary name and linked into place only while no file is there, so a
    // crash leaves no half table and a file the user put there meanwhile is never replaced.
    const std::string_view text = CGli2012Tables::ShippedFile();
    CAtomicFile file;
    return FileSystem::CreateDirectories(m_gliFile.Left(m_gliFile.ReverseFind('\\'))) && file.Open(m_gliFile) &&
           file.Write(text.data(), text.size()) && file.Commit(TRUE);
}

const CGli2012Tables& CPredict::GliTables()
{
    if (!m_gliLoaded) {
        m_gliLoaded = true;
        // A fresh installation gets the published table in its place; a file the user put there
        // is read as it is, and refused with its reasons when it is not the published table.
        if (m_gliFile == DefaultGliTableFile() && !FileSystem::Exists(m_gliFile) && !InstallGliTableFile() &&
            !FileSystem::Exists(m_gliFile)) {
            // The maker's folder cannot be written: the values still come from the shipped table.
            std::istringstream shipped{std::string(CGli2012Tables::ShippedFile())};
            m_gli.Parse(shipped, "the built-in GLI-2012 table");
            return m_gli;
        }
        m_gli.Load(Paths::ToHost(m_gliFile));
    }
    return m_gli;
}

CString CPredict::TakeGliNotice()
{
    const CString& problems = GliTables().GetProblems();
    if (m_gliNoticeTaken || problems.IsEmpty())
        return CString();
    m_gliNoticeTaken = true;
    return "GLI-2012 predicted values are not available:\n" + problems;
}

bool CPredict::Is(const char* testId, const CString& tid)
{
    return testId && tid == testId;
}

double CPredict::None(double* pSD)
{
    if (pSD)
        *pSD = NoValue;
    return NoValue;
}

double CPredict::Answer(double v, double sd, double* pSD)
{
    if (pSD)
        *pSD = v == NoValue ? NoValue : sd;
    return v;
}

double CPredict::Ratio100(double x, double y) const
{
    if (x == NoValue || y == NoValue || Round(y) == 0.0)
        return NoValue;
    return 100.0 * Round(x) / Round(y);
}

double CPredict::Sum(double x, double y) const
{
    return x == NoValue || y == NoValue ? NoValue : Round(x) + Round(y);
}

double CPredict::Difference(double x, double y) const
{
    return x == NoValue || y == NoValue ? NoValue : Round(x) - Round(y);
}

double CPredict::Product(double x, double y) const
{
    return x == NoValue || y == NoValue ? NoValue : Round(x) * Round(y);
}

double CPredict::Reciprocal(double x) const
{
    return x == NoValue || Round(x) == 0.0 ? NoValue : 1.0 / Round(x);
}

double CPredict::Self(const char*, int, double* pSD, double*)
{
    return None(pSD);
}
