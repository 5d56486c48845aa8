// The author configuration: its text, its storage shared by the maker's programs, and Configure
// under the system-wide "PredictMutex".

#include "PredictAccess.h"
#include "shared/parameters/TolmarApp.h"

#include "controls/CheckArray.h"
#include "parameters/TestIds.h"
#include "core/Handle.h"
#include "core/Kernel.h"
#include "core/Registry.h"
#include "core/WinStyles.h"
#include "support/ChildProcess.h"

#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Tests the author configuration as a text of alternating names and 0/1 flags in list order, and
// its way into and out of the registry. Stored and Store reach the registry value without the
// engine, so a test can see what an engine wrote or plant what the next one reads. An engine loads
// the stored text when it is constructed, so the order of storing and constructing decides what a
// test sees. ScriptedUi plays the user for Configure, and Holder occupies "PredictMutex" from a
// child process.
bool StartsWith(const CString& text, const CString& head)
{
    return text.Left(head.GetLength()) == head;
}

bool EndsWith(const CString& text, const CString& tail)
{
    // A tail longer than the text compares unequal, because Right then returns the whole text.
    return text.Right(tail.GetLength()) == tail;
}

// The part after Software must equal the name SetUp passes to SetRegistryKey, or Stored and Store
// would look at a different key than the engine.
const char* const ConfigPath = "Software\\Kelm\\Predict Config";

class PredictConfigTest : public TolmarAppTest {
protected:
    void SetUp() override
    {
        TolmarAppTest::SetUp();
        Start(1);
        // This has to be done before a test builds an engine, because the constructor already
        // looks for the stored text.
        m_app->SetRegistryKey("Kelm");
    }

    // Failures come back as two distinct texts: "<no key>" when the key cannot be opened, "<no
    // value>" when the value is absent, is not REG_SZ or does not fit the buffer. A test that
    // expects "<no value>" therefore also states that the key exists.
    static CString Stored()
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, ConfigPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        char buffer[4096] = {};
        // One byte of the zeroed buffer is held back, so the text ends in a null even if the
        // stored data has none.
        DWORD size = sizeof buffer - 1;
        DWORD type = 0;
        const LONG r = RegQueryValueEx(key, "Package 1", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_SZ ? CString(buffer) : CString("<no value>");
    }
    // Returns void because ASSERT_EQ leaves the function with a plain return. A failure here ends
    // only Store; the calling test is marked failed but runs on.
    static void Store(const CString& text)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ConfigPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 &disposition),
                  ERROR_SUCCESS);
        // REG_SZ data includes the terminating null, hence the + 1.
        ASSERT_EQ(RegSetValueEx(key, "Package 1", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                DWORD(text.GetLength() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

// The dialog and the questions, as the user would answer them.
class ScriptedUi : public CPredictConfigureUi {
public:
    // The defaults cancel the dialog and decline the retry, so a Configure call that a test has
    // not scripted comes to an end instead of asking again.
    std::function<int(CCheckArray&)> dialog = [](CCheckArray&) { return IDCANCEL; };
    std::function<bool(UINT)> retry = [](UINT) { return false; };
    // Message ids in the order asked; a repeated question appears as a repeated id.
    std::vector<UINT> asked;
    int dialogs = 0;
    UINT title = 0;

    int RunDialog(CCheckArray& authors, UINT titleId) override
    {
        ++dialogs;
        title = titleId;
        return dialog(authors);
    }
    bool AskRetry(UINT messageId) override
    {
        asked.push_back(messageId);
        return retry(messageId);
    }
};

TEST(PredictConfig, TextHasEveryAuthorWithItsFlagInListOrder)
{
    TestPredict engine;
    const CString config = engine.GetConfig();
    EXPECT_TRUE(StartsWith(config, "ERS: Caucasian\n1\nERS: Other/mixed\n1\nZapletal\n1\nCherniack\n1\n"));
    // Knudson is off in the built-in list while its neighbour is on. The leading line break makes
    // the name match from the start of a line.
    EXPECT_NE(config.Find("\nKnudson\n0\nMorris\n1\n"), -1);
    // No line break follows the last flag: line breaks separate the entries and do not close them.
    EXPECT_TRUE(EndsWith(config, "\nGLI: Other/mixed\n1\nBlack/Hyatt\n1"));

    // A partial text moves the named authors to the front; the rest keep their order.
    ASSERT_TRUE(engine.SetConfig("Knudson\n1\nCotes\n0"));
    EXPECT_EQ(engine.GetAuthor(0).name, "Knudson");
    EXPECT_TRUE(engine.GetAuthor(0).enabled);
    EXPECT_EQ(engine.GetAuthor(1).name, "Cotes");
    EXPECT_FALSE(engine.GetAuthor(1).enabled);
    EXPECT_EQ(engine.GetAuthor(2).name, "ERS: Caucasian");
    EXPECT_EQ(engine.GetAuthor(29).name, "Black/Hyatt");
    // Still thirty, so naming two authors moved them without dropping or doubling an entry.
    EXPECT_EQ(engine.GetAuthorCount(), 30);
}

TEST_F(PredictConfigTest, StoredUnderTheMakersKeyAndLoadedByTheNextEngine)
{
    TestPredict first;
    // After this move Knudson is at index 0, which the next line relies on. ERS: Caucasian slides
    // from 0 to 1, so it is looked up by name afterwards.
    first.MoveAuthor(first.FindAuthor("Knudson"), 0);
    first.EnableAuthor(0, true);
    first.EnableAuthor(first.FindAuthor("ERS: Caucasian"), false);
    ASSERT_TRUE(first.StoreConfig());
    EXPECT_EQ(Stored(), first.GetConfig());
    EXPECT_TRUE(StartsWith(Stored(), "Knudson\n1\nERS: Caucasian\n0\nERS: Other/mixed\n1\n"));

    // No explicit load: the constructor alone must bring back both the order and the flags.
    TestPredict second;
    EXPECT_EQ(second.GetConfig(), first.GetConfig());
    EXPECT_EQ(second.GetAuthors(nullptr, true), first.GetAuthors(nullptr, true));
    // Knudson now answers FV FEV 1 before the ERS.
    second.SetData(40, 180, 80, 1, 2);
    CString author;
    EXPECT_NE(second.LookUp(TID_FV, 1, author, nullptr, nullptr), CPredict::NoValue);
    EXPECT_EQ(author, "K");
}

TEST_F(PredictConfigTest, ADamagedStoredTextLeavesTheBuiltInConfiguration)
{
    // Must be taken before the first Store, since an engine built later reads whatever is stored.
    const CString builtIn = TestPredict().GetConfig();
    const char* damaged[] = {
        "Knudson\n1\nNobody\n1",     // an unknown author
        "Knudson\n2",                // a flag that is not 0 or 1
        "Knudson\n1\nKnudson\n0",    // an author twice
        "Knudson\n1\nERS: Caucasian", // a name without its flag
        "",
        "Knudson$1$Cotes$0",         // another separator
    };
    for (const char* text : damaged) {
        Store(text);
        TestPredict engine;
        // Several of the texts begin with a valid "Knudson\n1". An unchanged configuration shows
        // that a text is checked as a whole and not applied up to its first error.
        EXPECT_EQ(engine.GetConfig(), builtIn) << text;
        EXPECT_FALSE(engine.SetConfig(text)) << text;
        EXPECT_FALSE(engine.LoadConfig()) << text;
    }
    // The counterpart to the loop: a good text in the same place does take effect, so the refusals
    // above are due to the texts and not to a value that is not read.
    Store("Knudson\n1");
    TestPredict engine;
    EXPECT_EQ(engine.GetAuthor(0).name, "Knudson");
    EXPECT_TRUE(engine.GetAuthor(0).enabled);
}

TEST_F(PredictConfigTest, ConfigureAppliesAndStoresWhatTheDialogConfirms)
{
    TestPredict engine;
    const CString before = engine.GetConfig();
    ScriptedUi ui;
    ui.dialog = [](CCheckArray& authors) {
        EXPECT_EQ(authors.GetSize(), 30);
        // The dialog's list has the engine's order and includes the authors that are off.
        EXPECT_STREQ(authors.GetName(7), "Knudson");
        EXPECT_FALSE(authors.IsActive(7));
        // The list is really changed before the cancel, so the checks below show that Configure
        // takes it over only on IDOK.
        authors.SetConfig("Knudson\n1\nZapletal\n0");
        return IDCANCEL;
    };
    EXPECT_EQ(engine.Configure(ui), 0);
    EXPECT_EQ(engine.GetConfig(), before) << "a cancelled dialog changes nothing";
    EXPECT_EQ(Stored(), "<no value>");
    EXPECT_EQ(ui.title, 41049u);

    ui.dialog = [](CCheckArray& authors) {
        authors.SetConfig("Knudson\n1\nZapletal\n0");
        return IDOK;
    };
    EXPECT_NE(engine.Configure(ui), 0);
    EXPECT_EQ(engine.GetAuthor(0).name, "Knudson");
    EXPECT_EQ(engine.GetAuthor(1).name, "Zapletal");
    EXPECT_FALSE(engine.GetAuthor(1).enabled);
    EXPECT_EQ(Stored(), engine.GetConfig());
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(ui.dialogs, 2);
}

TEST(PredictConfig, AFailedStoreIsOfferedAgainUntilTheUserGivesUp)
{
    // Without an application there is nowhere to store.
    ASSERT_EQ(AfxGetApp(), nullptr);
    TestPredict engine;
    ScriptedUi ui;
    ui.dialog = [](CCheckArray& authors) {
        authors.SetConfig("Cotes\n1");
        return IDOK;
    };
    int offers = 0;
    // True for the first two questions and false for the third, so the store is tried three times
    // and 41047 is asked three times.
    ui.retry = [&offers](UINT) { return ++offers < 3; };
    // The result is nonzero although nothing was stored: it reports that the choice was applied.
    EXPECT_NE(engine.Configure(ui), 0);
    EXPECT_EQ(ui.asked, (std::vector<UINT>{41047, 41047, 41047}));
    EXPECT_EQ(engine.GetAuthor(0).name, "Cotes") << "the running engine keeps the choice";
}

// A second real process that takes "PredictMutex", reports 'L' (or 'B' when it could not),
// releases it on 'r' and reports 'R', and ends when the pipe closes.
class Holder : public ChildProcess {
public:
    Holder()
        : ChildProcess([](ChildProcess& self) {
              // Created without initial ownership, so that the wait with timeout 0 does the
              // taking: it either gets the mutex at once or reports that it is busy.
              HANDLE mutex = CreateMutex(nullptr, FALSE, "PredictMutex");
              const DWORD r = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
              self.Send(r == WAIT_OBJECT_0 ? 'L' : 'B');
              // Receive gives 0 once the pipe is closed, which ends the loop and with it the
              // process.
              for (char c; (c = self.Receive()) != 0;)
                  if (c == 'r')
                      self.Send(ReleaseMutex(mutex) ? 'R' : 'F');
          })
    {
    }
};

TEST_F(PredictConfigTest, ConfigureIsRefusedWhileAnotherProgramHoldsTheMutex)
{
    TestPredict engine;
    const CString before = engine.GetConfig();
    Holder other;
    // Waiting for 'L' settles the race: without it Configure could take the mutex before the child
    // does.
    ASSERT_EQ(other.Receive(), 'L');

    ScriptedUi ui;
    ui.dialog = [](CCheckArray& authors) {
        authors.SetConfig("Cotes\n1");
        return IDOK;
    };
    EXPECT_EQ(engine.Configure(ui), 0);
    EXPECT_EQ(ui.asked, std::vector<UINT>{41046});
    // The mutex is taken before the dialog opens, so a refusal costs the user no edits.
    EXPECT_EQ(ui.dialogs, 0);
    EXPECT_EQ(engine.GetConfig(), before);
    EXPECT_EQ(Stored(), "<no value>");

    // Retry after the other program let go: the dialog runs.
    ui.asked.clear();
    // Waits for the child's 'R' before agreeing to retry, so the next attempt cannot come before
    // the release.
    ui.retry = [&other](UINT) {
        other.Send('r');
        return other.Receive() == 'R';
    };
    EXPECT_NE(engine.Configure(ui), 0);
    EXPECT_EQ(ui.asked, std::vector<UINT>{41046});
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_EQ(engine.GetAuthor(0).name, "Cotes");
    EXPECT_EQ(Stored(), engine.GetConfig());

    // And we released it: the other program can take it again.
    Holder again;
    // It takes another process to prove this, because a thread that owns a mutex can take it again
    // without waiting.
    EXPECT_EQ(again.Receive(), 'L');
}

TEST(PredictConfig, MessagesInEveryLanguage)
{
    struct Case {
        Resources::Language language;
        const char* busy;
    };
    const Case cases[] = {
        {Resources::English, "Modification of predicted values is unavailable at this moment."},
        {Resources::Polish, "Zmiana wartości należnych"},
        {Resources::Hungarian, "A várt értékek módosítása"},
    };
    for (const Case& c : cases) {
        Resources::SetLanguage(c.language);
        CString busy, failed, title;
        ASSERT_TRUE(busy.LoadString(41046));
        EXPECT_TRUE(failed.LoadString(41047));
        EXPECT_TRUE(title.LoadString(41049));
        // The expected texts are UTF-8 literals and the loaded strings are not, so they are
        // converted before the comparison. Only the beginning of each message is compared.
        const CString expected = CString::FromUtf8(c.busy);
        EXPECT_EQ(busy.Left(expected.GetLength()), expected);
        EXPECT_NE(busy.Find('\n'), -1);
    }
    // The language is shared by the whole process, so later tests would otherwise see Hungarian
    // texts.
    Resources::SetLanguage(Resources::English);
}

} // namespace
