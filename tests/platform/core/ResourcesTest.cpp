// The resource chain with real compiled tables: the test program's own (CoreTest.*.rc, built into
// this program), two libraries loaded and unloaded with dlopen, and the compiler run as a process
// on faulty scripts.
#include "core/CodePage.h"
#include "core/Resources.h"
#include "core/String.h"
#include "core/WinStyles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Checks resource lookup from end to end: strings, dialogs, menus, accelerators, toolbars and
// images are fetched by id and compared with literal values. The current language is one setting
// for the whole process, so tests switch it before a lookup and the fixture puts it back to
// English afterwards. The chain of tables is shared in the same way, and the test of it changes it
// by loading and unloading libraries within a scope. The compiler tests write small scripts to a
// temporary directory, run the compiler through one helper, and judge its exit status, its error
// text and the file it generates.
extern char** environ;

namespace {

// Ids of resources/resource.h.
constexpr UINT IDS_GREETING = 1000, IDS_MONTHS = 1001, IDS_ESCAPES = 1002, IDS_ONLY_ENGLISH = 1003,
               IDS_FORMAT = 1004, IDS_JOINED = 1005, IDS_SHARED = 1100, IDS_LIBRARY = 1101,
               IDS_PROGRAM_ENGLISH = 1102;
// An id is unique only within its kind of resource: IDR_MAIN is looked up below as a menu, an
// accelerator table, a toolbar and an icon.
constexpr UINT IDD_SETTINGS = 200, IDD_STYLES = 201, IDR_MAIN = 128, IDR_VIEW = 129, IDB_LOGO = 20000;
constexpr int IDC_NAME = 1201, IDC_SEX = 1202, IDC_SMOKER = 1203, IDC_PROGRESS = 1204, IDC_TREADMILL = 1205;
constexpr UINT ID_TEST_LABORATORY = 32813, ID_TEST_TREADMILL = 32814, ID_VIEW_ZOOM = 32900, ID_VIEW_SYNC = 32901;

class ResourcesTest : public testing::Test {
protected:
    // Runs also when a failed ASSERT leaves the test body early, so a test that stops in Polish or
    // Hungarian does not change what the next one finds.
    void TearDown() override { Resources::SetLanguage(Resources::English); }

    // The text of a string resource as UTF-8, or "<missing>".
    static std::string Utf8(UINT id)
    {
        // The table holds Windows-1250 bytes; converting them lets the expected texts be written
        // with Unicode escapes. The null check keeps a missing string apart from an empty one, and
        // avoids building a std::string from null.
        const char* text = Resources::FindString(id);
        return text ? CodePage::ToUtf8(text) : "<missing>";
    }
};

// Cuts at each newline and keeps empty pieces, so n newlines give n + 1 items: "a\n\nb" gives "a",
// "" and "b", and an empty text gives one empty item.
std::vector<std::string> Split(const std::string& list)
{
    // Starts with one empty item so that back() is valid for the first character.
    std::vector<std::string> items(1);
    for (char c : list) {
        if (c == '\n')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

TEST_F(ResourcesTest, StringsInEachLanguageWithFallbackToEnglish)
{
    struct Case {
        Resources::Language language;
        UINT id;
        const char* utf8;
    };
    // Fallback is decided per string, not per language: IDS_JOINED has its own Polish text, while
    // Hungarian gets the English one. Id 4242 is in neither the Polish nor the English table, so
    // the search ends with nothing.
    const Case cases[] = {
        {Resources::English, IDS_GREETING, "Patient data"},
        {Resources::Polish, IDS_GREETING, "Dane pacjenta: za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144"},
        {Resources::Hungarian, IDS_GREETING,
         "Beteg adatai \u2014 \u00e1rv\u00edzt\u0171r\u0151 t\u00fck\u00f6rf\u00far\u00f3g\u00e9p \u0150\u0170"},
        {Resources::Polish, IDS_JOINED, "Po\u0142\u0105czony z dw\u00f3ch"},
        {Resources::English, IDS_JOINED, "Joined from two"},
        // Missing in Polish and Hungarian: the English text.
        {Resources::Polish, IDS_ONLY_ENGLISH, "Only in English"},
        {Resources::Hungarian, IDS_ONLY_ENGLISH, "Only in English"},
        {Resources::Hungarian, IDS_JOINED, "Joined from two"},
        {Resources::Polish, 4242, "<missing>"},
    };
    for (const Case& c : cases) {
        Resources::SetLanguage(c.language);
        EXPECT_EQ(Utf8(c.id), c.utf8) << "id " << c.id << " language " << c.language;
    }
}

// Looks at the raw bytes, without the conversion in Utf8, so a table stored in another encoding
// fails here.
TEST_F(ResourcesTest, TextsAreWindows1250Bytes)
{
    Resources::SetLanguage(Resources::Polish);
    // The literal is cut after \xB9 and \xF3 because a hex escape takes in all hex digits that
    // follow it, and the c of "czony" and of "ch" is one.
    EXPECT_STREQ(Resources::FindString(IDS_JOINED), "Po\xB3\xB9" "czony z dw\xF3" "ch");
    Resources::SetLanguage(Resources::Hungarian);
    const std::string greeting = Resources::FindString(IDS_GREETING);
    EXPECT_NE(greeting.find("\x97 \xE1rv\xEDzt\xFBr\xF5"), std::string::npos); // em dash, a', i', u", o"
    // The last two letters are one byte each in Windows-1250. In UTF-8 they would take four bytes,
    // so a tail of two bytes tells the encodings apart.
    EXPECT_EQ(greeting.substr(greeting.size() - 2), "\xD5\xDB");
}

TEST_F(ResourcesTest, EscapesOfTheScriptLanguage)
{
    // Compares what the escapes have turned into: one tab character, two plain quotes, a single
    // backslash, and a carriage return with a line feed at the end.
    EXPECT_STREQ(Resources::FindString(IDS_ESCAPES), "Tab\there, quote \" and \", backslash \\ end\r\n");
}

TEST_F(ResourcesTest, StringListItemsSeparatedByNewline)
{
    const std::vector<std::string> english = Split(Resources::FindString(IDS_MONTHS));
    // Twelve empty strings, so the English text has to be exactly eleven newlines. Empty items
    // must survive compilation, or the positions in the list would shift.
    EXPECT_EQ(english, std::vector<std::string>(12));

    Resources::SetLanguage(Resources::Polish);
    const std::vector<std::string> polish = Split(Resources::FindString(IDS_MONTHS));
    // The checks below index up to 11, so a shorter list must stop the test here.
    ASSERT_EQ(polish.size(), 12u);
    EXPECT_EQ(polish[0], "stycznia");
    EXPECT_EQ(polish[8], "wrze\x9Cnia");
    EXPECT_EQ(polish[9], "pa\x9F" "dziernika");
    EXPECT_EQ(polish[11], "grudnia");
}

TEST_F(ResourcesTest, CStringLoadStringAndFormatById)
{
    Resources::SetLanguage(Resources::Polish);
    // Starts with a text to show that loading replaces the content and does not append to it.
    CString s("old");
    EXPECT_TRUE(s.LoadString(IDS_JOINED));
    EXPECT_EQ(s, "Po\xB3\xB9" "czony z dw\xF3" "ch");
    EXPECT_TRUE(s.LoadString(IDS_ONLY_ENGLISH));
    EXPECT_EQ(s, "Only in English");
    // A failed load also empties the string; the text of the previous load does not stay behind.
    EXPECT_FALSE(s.LoadString(4242));
    EXPECT_TRUE(s.IsEmpty());

    CString formatted;
    // The pattern is looked up by id in the language set at the time of the call, so the same id
    // gives "3 z ..." here and "3 / ..." after the switch to Hungarian.
    formatted.Format(IDS_FORMAT, 3, "pi\xEA\xE6");
    EXPECT_EQ(formatted, "3 z pi\xEA\xE6");
    Resources::SetLanguage(Resources::Hungarian);
    formatted.Format(IDS_FORMAT, 3, "x");
    EXPECT_EQ(formatted, "3 / x");
}

TEST_F(ResourcesTest, DialogTemplateWithControls)
{
    // Sets no language and so relies on English, which TearDown restores after each test of the
    // fixture.
    const Resources::DialogTemplate* d = Resources::FindDialog(IDD_SETTINGS);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, IDD_SETTINGS);
    EXPECT_EQ(d->cx, 220);
    EXPECT_EQ(d->cy, 120);
    // CAPTION adds WS_CAPTION to the written style.
    EXPECT_EQ(d->style, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_SYSMENU | WS_CAPTION);
    EXPECT_STREQ(d->caption, "Settings");
    EXPECT_STREQ(d->fontFace, "MS Sans Serif");
    EXPECT_EQ(d->fontSize, 8);
    EXPECT_EQ(d->fontWeight, 400);
    EXPECT_EQ(d->fontCharset, 0xEE);
    EXPECT_EQ(d->menuId, 0u);

    // One row per control, in the order of the template. Rows are matched by position and not by
    // id, because IDC_STATIC occurs twice.
    struct Expected {
        const char* className;
        const char* text;
        UINT imageId;
        int id;
        short x, y, cx, cy;
        DWORD style;
        DWORD exStyle;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Styles are compared as whole values, so a bit too many fails just like a missing one.
    // Cancel, for example, must have no WS_TABSTOP, and it alone has an extended style. The row
    // with IDB_LOGO has an image id and an empty text; the other rows have image id 0.
    const Expected expected[] = {
        {"STATIC", "Name:", 0, IDC_STATIC, 7, 9, 40, 8, child | SS_LEFT | WS_GROUP, 0},
        {"EDIT", "", 0, IDC_NAME, 50, 7, 100, 14, child | WS_TABSTOP | ES_AUTOHSCROLL, 0}, // NOT WS_BORDER
        {"COMBOBOX", "", 0, IDC_SEX, 50, 25, 60, 50, child | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0},
        {"BUTTON", "Smoker", 0, IDC_SMOKER, 7, 45, 60, 10, child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {"msctls_progress32", "", 0, IDC_PROGRESS, 7, 60, 150, 10, child | PBS_SMOOTH | WS_BORDER, 0},
        {"BUTTON", "Treadmill", 0, IDC_TREADMILL, 7, 75, 60, 10, child | BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {"STATIC", "", IDB_LOGO, IDC_STATIC, 180, 7, 20, 20, child | SS_ICON, 0},
        {"BUTTON", "OK", 0, IDOK, 50, 99, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {"BUTTON", "Cancel", 0, IDCANCEL, 110, 99, 50, 14, child | BS_PUSHBUTTON, WS_EX_STATICEDGE},
    };
    // The loop runs to the template's own count, so an extra control would read past the end of
    // the expected rows without this check.
    ASSERT_EQ(d->controlCount, std::size(expected));
    for (std::size_t i = 0; i < d->controlCount; ++i) {
        const Resources::DialogControl& c = d->controls[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_STREQ(c.className, e.className);
        // EXPECT_STREQ tells null from "", so a control without text must have an empty string and
        // not a null pointer.
        EXPECT_STREQ(c.text, e.text);
        EXPECT_EQ(c.imageId, e.imageId);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.exStyle, e.exStyle);
    }

    Resources::SetLanguage(Resources::Polish);
    // The switch of language takes effect at the next lookup; the template found earlier is still
    // the English one, so the dialog has to be fetched again.
    const Resources::DialogTemplate* polish = Resources::FindDialog(IDD_SETTINGS);
    ASSERT_NE(polish, nullptr);
    EXPECT_STREQ(polish->caption, "Ustawienia");
    // With the same number of controls as in English, positions 0 and 3 can be taken for the name
    // label and the check box.
    ASSERT_EQ(polish->controlCount, std::size(expected));
    EXPECT_STREQ(polish->controls[0].text, "Imi\xEA i nazwisko:");
    EXPECT_STREQ(polish->controls[3].text, "Pal\xB9" "cy");
    EXPECT_EQ(Resources::FindDialog(4242), nullptr);
}

TEST_F(ResourcesTest, WrittenStylesCombineWithTheStatementsImpliedStyle)
{
    const Resources::DialogTemplate* d = Resources::FindDialog(IDD_STYLES);
    ASSERT_NE(d, nullptr);
    // The kinds are numbers and not separate bits: CBS_SIMPLE is 1, CBS_DROPDOWN is 2 and
    // CBS_DROPDOWNLIST is 3. Merely OR-ing a written CBS_SIMPLE into an implied CBS_DROPDOWN would
    // make a drop-down list, which is why the low bits must be replaced. True flags such as
    // CBS_SORT can be OR-ed.
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // By control id. A written kind of control (the low bits) replaces the statement's kind;
    // flags add to the statement's.
    const std::pair<int, DWORD> expected[] = {
        {1, child | CBS_SIMPLE | WS_TABSTOP},
        {2, child | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
        {3, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {4, child | CBS_SIMPLE},
        {5, child | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {6, child | SS_CENTER | WS_GROUP},
        {7, child | SS_LEFT | SS_NOPREFIX | WS_GROUP},
        {8, child | BS_AUTO3STATE | WS_TABSTOP},
        {9, child | BS_CHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
        {10, child | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {11, child | BS_RADIOBUTTON | WS_TABSTOP},
        {12, child | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
        {13, child | BS_GROUPBOX},
        {14, child | ES_RIGHT | WS_BORDER | WS_TABSTOP},
        {15, child | LBS_NOTIFY | LBS_SORT | WS_BORDER},
        {16, child | SBS_VERT},
        {17, child | SS_ICON | SS_CENTERIMAGE},
        {18, child | SS_BITMAP},
    };
    ASSERT_EQ(d->controlCount, std::size(expected));
    for (std::size_t i = 0; i < d->controlCount; ++i) {
        SCOPED_TRACE("control " + std::to_string(expected[i].first));
        // The ids run from 1 to 18 in template order, so a control that is dropped or moved shows
        // up as a wrong id and not just as a puzzling style.
        EXPECT_EQ(d->controls[i].id, expected[i].first);
        EXPECT_EQ(d->controls[i].style, expected[i].second);
    }
}

TEST_F(ResourcesTest, MenuTrees)
{
    Resources::SetLanguage(Resources::Polish);
    const Resources::MenuTemplate* menu = Resources::FindMenu(IDR_MAIN);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->extended);
    // The items are reached by index below, so each level's count is asserted before its children
    // are read.
    ASSERT_EQ(menu->count, 3u);

    const Resources::MenuItem& file = menu->items[0];
    EXPECT_STREQ(file.text, "&Plik");
    EXPECT_TRUE(file.popup);
    ASSERT_EQ(file.childCount, 3u);
    // The shortcut label stays in the item's text, behind a tab; it is not split off into a field
    // of its own.
    EXPECT_STREQ(file.children[0].text, "&Otw\xF3rz...\tCtrl+O");
    EXPECT_EQ(file.children[0].id, UINT(ID_FILE_OPEN));
    // A separator takes up a place among the children, so the exit command is at index 2.
    EXPECT_EQ(file.children[1].type, MFT_SEPARATOR);
    EXPECT_EQ(file.children[2].id, UINT(ID_APP_EXIT));

    const Resources::MenuItem& test = menu->items[1];
    ASSERT_EQ(test.childCount, 2u);
    EXPECT_EQ(test.children[0].id, ID_TEST_LABORATORY);
    EXPECT_EQ(test.children[0].state, 0u);
    EXPECT_EQ(test.children[1].id, ID_TEST_TREADMILL);
    // Both words written after the item end up in one state value, compared as a whole; the
    // sibling above has state 0.
    EXPECT_EQ(test.children[1].state, MFS_GRAYED | MFS_CHECKED);
    EXPECT_FALSE(test.children[1].popup);

    const Resources::MenuItem& about = menu->items[2];
    // An item directly in the menu bar need not open a popup. It then carries a command id, and
    // its children pointer is null.
    EXPECT_FALSE(about.popup);
    EXPECT_EQ(about.id, UINT(ID_APP_ABOUT));
    EXPECT_EQ(about.type, MFT_RIGHTJUSTIFY);
    EXPECT_EQ(about.children, nullptr);

    // The extended menu exists only in English.
    const Resources::MenuTemplate* view = Resources::FindMenu(IDR_VIEW);
    // Polish is still set, so finding this menu shows that menus fall back to English as strings
    // do.
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->extended);
    ASSERT_EQ(view->count, 1u);
    ASSERT_TRUE(view->items[0].popup);
    ASSERT_EQ(view->items[0].childCount, 3u);
    const Resources::MenuItem* items = view->items[0].children;
    EXPECT_EQ(items[0].id, ID_VIEW_ZOOM);
    EXPECT_EQ(items[0].type, MFT_RADIOCHECK);
    EXPECT_EQ(items[0].state, MFS_CHECKED);
    EXPECT_EQ(items[1].type, MFT_SEPARATOR);
    EXPECT_EQ(items[2].id, ID_VIEW_SYNC);
    // MFT_STRING is zero, so an ordinary item has no type flag at all, and being grayed shows only
    // in its state.
    EXPECT_EQ(items[2].type, MFT_STRING);
    EXPECT_EQ(items[2].state, MFS_GRAYED);
}

TEST_F(ResourcesTest, AcceleratorsToolbarAndImages)
{
    const Resources::AcceleratorTable* keys = Resources::FindAccelerators(IDR_MAIN);
    ASSERT_NE(keys, nullptr);
    struct Entry {
        DWORD flags;
        WORD key, command;
    };
    // With FVIRTKEY the key field is a key code, without it a character code. So 'O' names the
    // key, 'a' is only the small letter, and Ctrl+C becomes 3, C being the third letter. The order
    // of the entries is checked too.
    const Entry expected[] = {
        {FVIRTKEY | FCONTROL | FNOINVERT, 'L', WORD(ID_TEST_LABORATORY)},
        {FVIRTKEY | FCONTROL, 'O', WORD(ID_FILE_OPEN)}, // a letter of a VIRTKEY is its upper case key
        {FVIRTKEY, WORD(VK_F1), WORD(ID_HELP)},
        {0, 3, WORD(ID_EDIT_COPY)}, // "^C": the control character
        {0, 'a', WORD(ID_EDIT_SELECT_ALL)},
    };
    // Guards the indexing of the expected rows, since the loop follows the count in the table.
    ASSERT_EQ(keys->count, std::size(expected));
    for (std::size_t i = 0; i < keys->count; ++i) {
        EXPECT_EQ(keys->entries[i].flags, expected[i].flags) << i;
        EXPECT_EQ(keys->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(keys->entries[i].command, expected[i].command) << i;
    }

    // The Polish script has no toolbar, bitmap or icon: the English ones serve.
    Resources::SetLanguage(Resources::Polish);
    const Resources::ToolbarTemplate* bar = Resources::FindToolbar(IDR_MAIN);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonWidth, 16);
    EXPECT_EQ(bar->buttonHeight, 15);
    // The 0 between the two commands is an entry of its own and counts in bar->count, so a toolbar
    // with two commands has three entries here.
    EXPECT_EQ(std::vector<UINT>(bar->buttons, bar->buttons + bar->count),
              (std::vector<UINT>{ID_TEST_LABORATORY, 0, UINT(ID_FILE_OPEN)}));

    // Binary mode and stream buffer iterators take over each byte unchanged; formatted reading
    // would skip white space bytes.
    std::ifstream in(CORE_RESOURCES_DIR "/logo.png", std::ios::binary);
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened gives an empty vector. A PNG signature alone is 8 bytes, so a
    // real picture must be longer.
    ASSERT_GT(png.size(), 8u);
    // Both lookups have to return the file byte for byte: the picture is embedded as PNG data, not
    // decoded, and the bitmap and the icon use the same one.
    for (const Resources::ImageResource* image : {Resources::FindBitmap(IDB_LOGO), Resources::FindIcon(IDR_MAIN)}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(image->data, image->data + image->size), png);
    }
    // Each id exists here as the other kind of image, so a search that ignored the kind would find
    // something.
    EXPECT_EQ(Resources::FindBitmap(IDR_MAIN), nullptr);
    EXPECT_EQ(Resources::FindIcon(IDB_LOGO), nullptr);
}

// A library loaded with dlopen for the length of a scope.
class LoadedLibrary {
public:
    // RTLD_NOW resolves the symbols at once, so a missing one fails here and not in a later
    // lookup. RTLD_LOCAL keeps the symbols of one library from being used to resolve those of the
    // next.
    explicit LoadedLibrary(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        // ASSERT cannot be used in a constructor, so a failed load is only recorded and the object
        // lives on with a null handle, which the destructor has to allow for.
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~LoadedLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would call dlclose a second time for a single dlopen.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

private:
    void* m_handle;
};

TEST_F(ResourcesTest, ChainSearchesTheProgramThenLibrariesInLoadOrder)
{
    // The starting point: this id is in neither table of the program, so each later hit must come
    // from a library.
    EXPECT_EQ(Utf8(IDS_LIBRARY), "<missing>");
    {
        // The order of these declarations is the load order under test; the destructors unload in
        // reverse, b before a.
        LoadedLibrary a(CORE_TEST_LIB_A);
        LoadedLibrary b(CORE_TEST_LIB_B);
        // The program comes first in the chain, so this answer is the same in the second block,
        // where the libraries load the other way round.
        EXPECT_EQ(Utf8(IDS_SHARED), "Program");
        EXPECT_EQ(Utf8(IDS_LIBRARY), "From library A");

        Resources::SetLanguage(Resources::Polish);
        EXPECT_EQ(Utf8(IDS_SHARED), "Program po polsku");
        EXPECT_EQ(Utf8(IDS_LIBRARY), "Z biblioteki A");
        // A module is searched in both languages before the next: the program's English text
        // wins over a later library's Polish one.
        EXPECT_EQ(Utf8(IDS_PROGRAM_ENGLISH), "Program in English");
        // The lookup after this scope and the block that follows expect to start in English.
        Resources::SetLanguage(Resources::English);
    }
    // Unloading removes a library's tables from the chain.
    EXPECT_EQ(Utf8(IDS_LIBRARY), "<missing>");
    {
        // Same libraries, opposite order: the answer changes from A to B, so the load order
        // decides and not the name or the path. This needs the first block to have unloaded both.
        LoadedLibrary b(CORE_TEST_LIB_B);
        LoadedLibrary a(CORE_TEST_LIB_A);
        EXPECT_EQ(Utf8(IDS_LIBRARY), "From library B");
        EXPECT_EQ(Utf8(IDS_SHARED), "Program");
        // B has no Polish table; its English text comes before A's Polish one.
        Resources::SetLanguage(Resources::Polish);
        EXPECT_EQ(Utf8(IDS_LIBRARY), "From library B");
    }
    // Polish is still set, so the search has gone through the Polish and the English tables and
    // found neither library.
    EXPECT_EQ(Utf8(IDS_LIBRARY), "<missing>");
}

// The status is the exit code, or -1 if the compiler could not be started or did not exit
// normally. An exit code is between 0 and 255, so -1 cannot be confused with one.
struct CompilerRun {
    int status;
    std::string errors;
};

// Runs the resource compiler on the scripts, without a shell, and collects what it writes to stderr.
CompilerRun Compile(const std::vector<std::string>& scripts, const std::string& output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {-1, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added: stderr must point at the
    // pipe before the pipe's own descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<std::string> args = {VAMBER_RC, "--module", "Bad", "--kind", "program", "--output", output};
    args.insert(args.end(), scripts.begin(), scripts.end());
    // The pointers lead into the strings of args, so args must be complete before they are taken.
    // A later insert could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The argument list has no count; the null pointer marks its end.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VAMBER_RC, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or the read loop would never see the end of the
    // data and would hang.
    close(pipeFds[1]);
    std::string errors;
    char buffer[512];
    // Reads to the end before waiting. If the parent waited first, a compiler that writes more
    // than the pipe holds would block, and neither side could go on.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, size_t(n));
    close(pipeFds[0]);
    // Checked only after the descriptors and the file actions are released, so a failed start
    // leaks nothing. No child holds the pipe then, and the loop above ends at once.
    if (spawned != 0)
        return {-1, "spawn failed"};
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit; an end by a signal is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

TEST(ResourceCompiler, FaultsNameTheFileAndLine)
{
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // Lines count from 1: FOOBAR stands after four lines and is reported on 5, and a string
    // defined twice is reported at its second definition. The bytes D0 96 are the UTF-8 form of
    // U+0416, so the message shows that scripts are decoded before the code page check. The
    // LANGUAGE row expects 2, the position after the statement's line end.
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n  1 \"a\"\nEND\nFOOBAR\n", 5, "unknown keyword 'FOOBAR'"},
        {"1 VERSIONINFO\nBEGIN\nEND\n", 1, "unknown keyword 'VERSIONINFO'"},
        {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  2 \"\xD0\x96uk\"\nEND\n", 4,
         "character U+0416 '\xD0\x96' is not in the Windows-1250 code page"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5\n  SPINBOX 2, 0, 0, 5, 5\nEND\n", 4,
         "unknown keyword 'SPINBOX' in a dialog"},
        {"1 DIALOGEX 0, 0, 10, 10\nTOOLTIP \"x\"\nBEGIN\nEND\n", 2, "unknown keyword 'TOOLTIP' in a dialog"},
        {"1 MENU\nBEGIN\n  MENUITEM \"a\", 5, BLINKING\nEND\n", 3, "unknown keyword 'BLINKING'"},
        {"STRINGTABLE\nBEGIN\n  IDS_NOWHERE \"a\"\nEND\n", 3, "undefined name 'IDS_NOWHERE'"},
        {"STRINGTABLE\nBEGIN\n  1 \"bad \\q escape\"\nEND\n", 3, "unknown escape sequence '\\q'"},
        {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "string 1 is defined twice"},
        {"\n1 BITMAP \"resource.h\"\n", 2, "'resource.h' is not a PNG file"},
        {"#include \"missing.h\"\n", 1, "cannot open include file 'missing.h'"},
        {"LANGUAGE LANG_POLISH, SUBLANG_DEFAULT\n", 2, "does not match the language in the file name"},
        {"1 ACCELERATORS\nBEGIN\n  \"ab\", 5\nEND\n", 3, "an accelerator key is one character"},
    };
    TempDir dir;
    // Scripts may include the test ids and name files beside them.
    std::ifstream header(CORE_RESOURCES_DIR "/resource.h");
    // The temporary stream closes at the end of the statement, so the copy is complete before the
    // compiler reads it. The BITMAP case uses it as a file that exists but is no picture.
    std::ofstream(dir.file("resource.h")) << header.rdbuf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The "en" in the name gives the script's language, which the LANGUAGE LANG_POLISH case
        // contradicts.
        const std::string script = dir.file("Bad.en.rc");
        std::ofstream(script, std::ios::trunc) << c.script;
        const std::string output = dir.file("Bad.cpp");
        const CompilerRun run = Compile({script}, output);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(script + ":" + std::to_string(c.line) + ": error: "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // The cases share one output name, so a file left by one case would make the following
        // ones fail as well.
        EXPECT_NE(access(output.c_str(), F_OK), 0) << "no output for a faulty script";
    }
}

TEST(ResourceCompiler, CompilesAValidScript)
{
    TempDir dir;
    const std::string script = dir.file("Good.en.rc");
    std::ofstream(script) << "STRINGTABLE\nBEGIN\n  7 \"seven\"\nEND\n";
    const CompilerRun run = Compile({script}, dir.file("Good.cpp"));
    EXPECT_EQ(run.status, 0) << run.errors;
    std::ifstream in(dir.file("Good.cpp"));
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Searches the generated C++ text itself, so it depends on the generator's exact spacing.
    EXPECT_NE(source.find("{7, \"seven\"}"), std::string::npos) << source;
}

TEST(ResourceCompiler, ScriptsOfOneLanguageMakeOneTableAndMayNotShareAnId)
{
    TempDir dir;
    const std::string first = dir.file("Good.en.rc"), second = dir.file("Part.en.rc");
    std::ofstream(first) << "STRINGTABLE\nBEGIN\n  7 \"seven\"\nEND\n";
    std::ofstream(second) << "STRINGTABLE\nBEGIN\n  8 \"eight\"\nEND\n";
    const CompilerRun run = Compile({first, second}, dir.file("Good.cpp"));
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream in(dir.file("Good.cpp"));
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The entries must be neighbours, with just a comma, a line break and the indent between them.
    // Two separate tables would have other text in between.
    EXPECT_NE(source.find("{7, \"seven\"},\n    {8, \"eight\"}"), std::string::npos) << source;

    // Only the second script changes, so id 7 is now in both, each of them valid on its own.
    std::ofstream(second, std::ios::trunc) << "STRINGTABLE\nBEGIN\n  7 \"again\"\nEND\n";
    const CompilerRun clash = Compile({first, second}, dir.file("Clash.cpp"));
    EXPECT_EQ(clash.status, 1);
    // The message names the script that defined the id first, so both places can be found.
    EXPECT_NE(clash.errors.find("string 7 is also defined in " + first), std::string::npos) << clash.errors;
}

} // namespace
