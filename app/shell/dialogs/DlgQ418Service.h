// CDlgQ418Service: the service dialog of the Q418 C treadmill: "Wyslij" sends the command letter
// with the value (and, with "bACK", waits for the treadmill's acknowledge) and shows its answer;
// "Czytaj" asks the treadmill for its speed.
#pragma once

#include "shell/dialogs/DlgDriverService.h"

class CDlgQ418Service : public CDlgDriverService {
public:
    explicit CDlgQ418Service(CWnd* parent = nullptr);

protected:
    std::unique_ptr<CErgometerDriver> MakeDriver(const ErgometerSetup& setup) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL Exchange() override;
    void OnButton1() override;

private:
    int m_bBack = FALSE;
};
