// CDlgT2000Service: the service dialog of the T2000 treadmill: "Send" sets the treadmill's speed to
// the value; the request and return fields play no part.
#pragma once

#include "shell/dialogs/DlgDriverService.h"

class CDlgT2000Service : public CDlgDriverService {
public:
    explicit CDlgT2000Service(CWnd* parent = nullptr);

protected:
    std::unique_ptr<CErgometerDriver> MakeDriver(const ErgometerSetup& setup) override;
    BOOL Exchange() override;
    // Sets the speed and reports nothing.
    void OnSend() override;
};
