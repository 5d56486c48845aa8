// Dialog 171 "Ventilation": the progress of the flush of the measuring system, with a fixed text.
#pragma once

#include "measure/dialogs/DlgTimed.h"

class CDlgVentilation : public CDlgTimed {
public:
    explicit CDlgVentilation(int duration, CWnd* parent = nullptr);
};
