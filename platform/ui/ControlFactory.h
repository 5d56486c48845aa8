// Makes the control of one dialog-template entry: the control class that the entry's window class
// (and, for buttons, its BS_ type) names, created as a child of 'parent' with the entry's id, text,
// styles and the given rectangle in pixels. The control object belongs to its window: it deletes
// itself when the window goes (with its parent). Null for a window class this program has no
// control for, or when creation fails.
#pragma once

#include "core/Geometry.h"
#include "core/ResourceTypes.h"

class CWnd;

CWnd* CreateDialogControl(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels);
