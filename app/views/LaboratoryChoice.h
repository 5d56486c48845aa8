// The parameters a laboratory usually watches during an exercise test, put in place where the user
// has stored no choice of his own: without them a new installation shows two charts of the
// breathing frequency (the charts' own default) and a table whose columns are all switched off.
// The first chart draws oxygen uptake and CO2 output, the second heart rate and load, and the
// table shows the columns a report of the test is read by.
#pragma once

#include "core/String.h"

class CVamberApp;

namespace LaboratoryChoice {

// The selection string of test chart pane 1..4; empty for a pane the laboratory leaves to the
// chart's own default.
CString ChartSelection(int pane);

// Whether "ViewableParamsStr" or "ParamsConfigStr" (section "Settings") is in the store. Asked before the settings are
// loaded, since loading them stores every default.
BOOL IsTableChoiceStored(CVamberApp& app);
// The table's columns (selection and arrangement, named in the interface language now in use)
// into the application's settings and the store.
void PutTableChoice(CVamberApp& app);

} // namespace LaboratoryChoice
