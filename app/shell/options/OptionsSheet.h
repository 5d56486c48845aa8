// COptionsSheet: a sheet of option pages without Apply whose pages edit copies of the application's
// settings: Run fills them, shows the sheet and, on OK only, takes the values back and stores every
// setting. A derived sheet owns its pages as members and removes them in its destructor.
#pragma once

#include "ui/PropertySheet.h"

class CVamberApp;

class COptionsSheet : public CPropertySheet {
public:
    // The application's settings into the pages.
    virtual void SetValues(const CVamberApp& app) = 0;
    // The pages' values into the application's settings.
    virtual void GetValues(CVamberApp& app) const = 0;
    // TRUE on OK, when the settings are in the application and stored.
    BOOL Run(CVamberApp& app);

protected:
    COptionsSheet(UINT captionId, CWnd* parent);
    // Stores every setting.
    virtual void Store(CVamberApp& app);
    void RemovePages();
};
