/*
 * Loads and saves the settings under one registry key of the current user. The window rectangle is
 * kept as text, and Save takes it as an argument, leaving m_windowPosition as it was.
 */
#include "TombelSettings.h"

#include "DecimalText.h"
#include "RegistryKey.h"

#include <climits>
#include <string_view>


CString CTombelSettings::KeyPath()
{
    return AppendPathComponent(AppendPathComponent(Root, Maker), Program);
}

void CTombelSettings::Load()
{
    CRegistryKey key;
    // Cleared before the key is opened, so a missing key also leaves the rectangle empty.
    m_windowPosition.SetRectEmpty();
    if (!key.Open(HKEY_CURRENT_USER, KeyPath(), KEY_READ))
        return;
    CString text;
    if (key.QueryString(WindowPositionValue, text))
        m_windowPosition = ParseWindowPosition(text);
    DWORD onTop = m_alwaysOnTop;
    // Only a stored 1 turns it on; 0 or 2 turns it off.
    if (key.QueryDword(AlwaysOnTopValue, onTop))
        m_alwaysOnTop = onTop == 1;
    key.QueryDword(HrFreqValue, m_hrFreq);
    key.QueryDword(ParamFreqValue, m_paramFreq);
    if (key.QueryString(TombelPathValue, text))
        m_tombelPath = text;
}

void CTombelSettings::Save(const CRect& window) const
{
    CRegistryKey software, maker, program;
    // The key is created level by level, so a first save needs no existing Maker or Program key.
    if (!software.Open(HKEY_CURRENT_USER, Root, KEY_ALL_ACCESS) || !software.CreateSubKey(Maker, maker) ||
        !maker.CreateSubKey(Program, program))
        return;
    program.SetDword(AlwaysOnTopValue, m_alwaysOnTop ? 1 : 0);
    program.SetString(WindowPositionValue, FormatWindowPosition(window));
    program.SetString(TombelPathValue, m_tombelPath);
    program.SetDword(HrFreqValue, m_hrFreq);
    program.SetDword(ParamFreqValue, m_paramFreq);
}

CRect ParseWindowPosition(const CString& text)
{
    const std::string_view view(text, size_t(text.GetLength()));
    long corners[4] = {};
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            while (pos < view.size() && view[pos] == ' ')
                ++pos;
            // "10 , 20" gets past this check, "10 20" does not.
            if (pos >= view.size() || view[pos] != ',')
                return CRect();
            ++pos;
        }
        const auto value = DecimalText::ReadInt(view, pos);
        // Checked before the casts to int below: 3000000000 exceeds INT_MAX and gives the empty
        // rectangle.
        if (!value || *value < INT_MIN || *value > INT_MAX)
            return CRect();
        corners[i] = *value;
    }
    // Text after the fourth number is ignored.
    return CRect(int(corners[0]), int(corners[1]), int(corners[2]), int(corners[3]));
}

CString FormatWindowPosition(const CRect& rect)
{
    CString text;
    text.Format("%i, %i, %i, %i", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}
