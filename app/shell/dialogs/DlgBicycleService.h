// CDlgBicycleService: the service dialog of the Monark bicycles (the 839 when "ErgometrTypeDriver"
// is 51, else the 829): "Send" sends the task with the value and shows the answer; "Read" reads an
// answer only and keeps the dialog open.
#pragma once

#include "shell/dialogs/DlgDriverService.h"

class CDlgBicycleService : public CDlgDriverService {
public:
    explicit CDlgBicycleService(CWnd* parent = nullptr);

protected:
    std::unique_ptr<CErgometerDriver> MakeDriver(const ErgometerSetup& setup) override;
    BOOL Exchange() override;
    void OnButton1() override;

private:
    BOOL ReadAnswer();
};
