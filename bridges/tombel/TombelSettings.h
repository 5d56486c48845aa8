// Tombel's settings in the user's store under "SOFTWARE\Brask\Tombel Import": the window's place,
// whether it stays on top, Cardiax's folder and the two polling periods (in timer ticks, seconds).
#pragma once

#include "core/Geometry.h"
#include "core/String.h"

class CTombelSettings {
public:
    static constexpr const char* Root = "SOFTWARE";
    static constexpr const char* Maker = "Brask";
    static constexpr const char* Program = "Tombel Import";
    static constexpr const char* WindowPositionValue = "WindowPosition";
    static constexpr const char* AlwaysOnTopValue = "AlwaysOnTop";
    static constexpr const char* TombelPathValue = "TombelPath";
    static constexpr const char* HrFreqValue = "HR_Freq";
    static constexpr const char* ParamFreqValue = "ParamFreq";
    static constexpr DWORD DefaultHrFreq = 2;
    static constexpr DWORD DefaultParamFreq = 600;

    // Reads the values present; a missing one keeps its default.
    void Load();
    // Writes every value, with 'window' as the window's place. Failures are not reported.
    void Save(const CRect& window) const;

    // The heart-rate period as a divisor: a stored 0 would divide by zero, so it is the default.
    DWORD HeartRatePeriod() const { return m_hrFreq ? m_hrFreq : DefaultHrFreq; }

    CRect m_windowPosition; // empty: none saved
    bool m_alwaysOnTop = false;
    CString m_tombelPath;
    DWORD m_hrFreq = DefaultHrFreq;
    DWORD m_paramFreq = DefaultParamFreq; // 0: never

private:
    static CString KeyPath();
};

// "left, top, right, bottom" as stored; an empty rectangle for a text that does not hold four
// decimal numbers.
CRect ParseWindowPosition(const CString& text);
CString FormatWindowPosition(const CRect& rect);
