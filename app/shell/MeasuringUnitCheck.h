// Asking the measuring unit, before a command of the program uses it, whether it answers: the
// unit's driver is opened on its port, the command sent with a few tries, and the port closed.
#pragma once

#include "core/Types.h"

// TRUE when the unit answered 'command' within 'tries'. FALSE silently when its port does not open,
// and with message 36003 "Device no responses" when it opened and the unit stayed silent.
BOOL MeasuringUnitAnswers(BYTE command, int tries);
