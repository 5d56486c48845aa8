/*
 * Moves one setting per call between a variable and the settings store, in the direction chosen by
 * the load flag. Dates are turned into numbers and handed to the routine for doubles, which keeps
 * them as text, while integers and texts go to the profile directly. The routine for common values
 * works on a registry key itself and needs no application object.
 */
#include "utilities/Profile.h"

#include "core/Registry.h"
#include "core/WinApp.h"
#include "utilities/Dates.h"
#include "utilities/Numbers.h"

const CString CS_EXPORT_PARAMS = "WantExportedParams";

namespace {
constexpr const char* kCommonKey = "Software\\KELM\\Common Settings";
constexpr int kDoubleDigits = 15;
} // namespace

void SerialProfileInt(int load, const char* section, const char* entry, int& value, int def, int min, int max,
                      bool noRange)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    if (load) {
        value = int(app->GetProfileInt(section, entry, def));
        if (!noRange && (value < min || value > max))
            value = def;
    }
    app->WriteProfileInt(section, entry, value);
}

void SerialProfileDbl(int load, const char* section, const char* entry, double& value, double def, double min,
                      double max, bool noRange)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // There is no return between here and the restore at the end, so the caller's locale comes
    // back in both directions.
    char* saved = ResetNumericLocale();
    if (load) {
        CString fallback;
        // The default passes through text like a stored value, so a missing entry needs no branch
        // of its own.
        fallback.Format("%.*g", kDoubleDigits, def);
        double loaded = 0;
        if (!ParseDouble(app->GetProfileString(section, entry, fallback), loaded) ||
            (!noRange && (loaded < min || loaded > max)))
            loaded = def;
        value = loaded;
    }
    CString text;
    text.Format("%.*g", kDoubleDigits, value);
    app->WriteProfileString(section, entry, text);
    RestoreNumericLocale(saved);
}

void SerialProfileStr(int load, const char* section, const char* entry, CString& value, const char* def,
                      int maxLen)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    if (load) {
        value = app->GetProfileString(section, entry, def);
        if (value.GetLength() > maxLen)
            value = def;
    }
    app->WriteProfileString(section, entry, value);
}

void SerialProfileDat(int load, const char* section, const char* entry, COleDateTime& value, double def, double min,
                      double max, bool noRange)
{
    double number = DoubleFromDate(value.m_dt);
    SerialProfileDbl(load, section, entry ? entry : "Date", number, def, min, max, noRange);
    if (load) {
        value = COleDateTime(DateFromDouble(number));
        // The comparison is exact, so def should be a number that 15 digits reproduce, such as 0
        // or 36526.5. On a store the caller's date is left untouched.
        if (number == def)
            value.SetStatus(COleDateTime::null);
    }
}

void SerialCommonInt(int load, const char* entry, int& value, int def, int min, int max, bool noRange)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, &disposition) != ERROR_SUCCESS)
        return;
    bool write = !load;
    if (load) {
        DWORD type = REG_NONE, data = 0, size = sizeof data;
        LONG rc = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
        // A missing entry does not apply def, so the caller has to give the variable its starting
        // value before the load.
        if (rc == ERROR_FILE_NOT_FOUND) {
            write = true;
        } else if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
            // With another type or size the variable keeps the caller's value, which the range
            // check below still covers.
            if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data)
                value = int(data);
            if (!noRange && (value < min || value > max))
                value = def;
        }
    }
    if (write) {
        // A negative value survives the round trip: -1 is stored as 0xFFFFFFFF and loads as -1
        // again.
        DWORD data = DWORD(value);
        RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    }
    RegCloseKey(key);
}
