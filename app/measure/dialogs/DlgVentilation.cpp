/*
 * Passes the ventilation template to the timed dialog, without stopping the timer on destroy.
 */
#include "measure/dialogs/DlgVentilation.h"

#include "../../../resources/Vamber/resource.h"

CDlgVentilation::CDlgVentilation(int duration, CWnd* parent) : CDlgTimed(IDD_VENTILATION, duration, parent, 1, false) {}
