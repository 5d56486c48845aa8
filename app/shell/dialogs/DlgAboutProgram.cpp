/*
 * Ties the dialog to its resource template and adds no behaviour.
 */
#include "shell/dialogs/DlgAboutProgram.h"

#include "../../../resources/Vamber/resource.h"

CDlgAboutProgram::CDlgAboutProgram(CWnd* parent) : CDialog(IDD_ABOUT_PROGRAM, parent) {}
