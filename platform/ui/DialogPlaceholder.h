// Stand-in for a dialog's controls until the control classes exist: a plain window that keeps a
// control's state (text, check, items and selection) and answers the button, combo box and list
// box messages that dialogs and data exchange send, notifying its parent on a click as a button does.
#pragma once

#include "core/Geometry.h"
#include "core/ResourceTypes.h"

class CWnd;

// Made on the heap and owned by 'parent' (it goes with the parent's window).
CWnd* CreatePlaceholderControl(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels);
