// Dialog 100 "About program": the program's icon, name and version.
#pragma once

#include "ui/Dialog.h"

class CDlgAboutProgram : public CDialog {
public:
    explicit CDlgAboutProgram(CWnd* parent = nullptr);
};
