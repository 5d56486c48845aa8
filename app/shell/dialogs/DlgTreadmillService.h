// CDlgTreadmillService: the service dialog of the HP-Cosmos treadmill: "Send" sends the task with
// the value (none when negative) as one framed command and shows the treadmill's framed answer.
#pragma once

#include "shell/dialogs/DlgDriverService.h"

class CDlgTreadmillService : public CDlgDriverService {
public:
    explicit CDlgTreadmillService(CWnd* parent = nullptr);

protected:
    std::unique_ptr<CErgometerDriver> MakeDriver(const ErgometerSetup& setup) override;
    BOOL Exchange() override;
};
