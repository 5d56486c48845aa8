/*
 * Opens its own serial driver for a single command and closes it again before the message box, so
 * that the port is not held while the box waits.
 */
#include "shell/MeasuringUnitCheck.h"

#include "measure/unit/Ergospirometer.h"

#include "../../resources/Vamber/resource.h"

#include "ui/MessageBox.h"
#include "utilities/Interface.h"

BOOL MeasuringUnitAnswers(BYTE command, int tries)
{
    CErgospirometer unit(CErgospirometer::KIND_SERIAL, 0);
    if (!unit.Open())
        return FALSE;
    const BOOL answered = unit.SendCommandRetry(command, tries);
    unit.Close();
    if (!answered)
        MsgBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
    return answered;
}
