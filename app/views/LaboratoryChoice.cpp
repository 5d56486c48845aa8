/*
 * Builds the preset parameter choices as strings. A selection string carries '1' at the catalogue
 * index of each chosen parameter; the table's config string lists pairs of lines, a name and its
 * flag. PutTableChoice writes both to the application's settings and to the same two store entries
 * that IsTableChoiceStored looks for.
 */
#include "views/LaboratoryChoice.h"

#include "application/VamberApp.h"
#include "measure/rows/OnLineParamSet.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Catalogue indexes of the online parameters.
enum Param {
    Time = 1, BF = 3, HR = 4, VE = 6, RER = 7, VT = 13, VO2 = 14, VCO2 = 15, VO2PerHR = 16, VO2PerKg = 17,
    Load = 19, EqO2 = 22, EqCO2 = 23, PetO2 = 32, PetCO2 = 33,
};

// The table's columns in the order a report of the test is read by.
constexpr std::initializer_list<int> TableColumns = {Time, Load, HR,    VE,    VO2,   VCO2,   RER, VO2PerKg,
                                                     VO2PerHR, EqO2, EqCO2, PetO2, PetCO2, BF, VT};

constexpr const char* TableSelectionEntry = "ViewableParamsStr";
constexpr const char* TableConfigEntry = "ParamsConfigStr";

CString Selection(std::initializer_list<int> params)
{
    CString selection;
    // Padding comes first because SetAt can replace a character only at a position that already
    // exists.
    PadSelectionString(selection);
    for (int p : params)
        selection.SetAt(p, '1');
    return selection;
}

} // namespace

namespace LaboratoryChoice {

CString ChartSelection(int pane)
{
    switch (pane) {
    case 1: return Selection({VO2, VCO2});
    case 2: return Selection({HR, Load});
    default: return CString();
    }
}

BOOL IsTableChoiceStored(CVamberApp& app)
{
    // No stored choice holds a byte 1: it stands for "nothing stored".
    constexpr const char* None = "\x01";
    // An absent entry returns the default given here, so any other answer means it is stored, even
    // an empty string. One of the two entries is enough.
    return app.GetProfileString(VamberSection::Settings, TableSelectionEntry, None) != None ||
           app.GetProfileString(VamberSection::Settings, TableConfigEntry, None) != None;
}

void PutTableChoice(CVamberApp& app)
{
    const COnLineParamSet catalogue(app.m_nAplicationType & APPLICATION_TYPE_NO_GAS);
    CString config;
    // The order of the pairs is the order of the columns: the chosen ones first with flag 1, then
    // the rest of the catalogue with flag 0.
    for (int p : TableColumns)
        config += catalogue.GetParamName(p) + "\n1\n";
    for (int p = 0; p < catalogue.GetCount(); ++p)
        if (std::find(TableColumns.begin(), TableColumns.end(), p) == TableColumns.end())
            config += catalogue.GetParamName(p) + "\n0\n";
    app.m_strViewableParams = Selection(TableColumns);
    // Cuts the newline after the last flag, since newlines stand between items.
    app.m_strParamsConfig = config.Left(config.GetLength() - 1);
    app.WriteProfileString(VamberSection::Settings, TableSelectionEntry, app.m_strViewableParams);
    app.WriteProfileString(VamberSection::Settings, TableConfigEntry, app.m_strParamsConfig);
}

} // namespace LaboratoryChoice
