/*
 * Fills each application object's test kinds from one shared table, deletes its patient at the end
 * and gives access to the running application.
 */
#include "shell/VamberApp.h"

#include "patient/PatientData.h"

const char* const g_apszTestKindKeys[TEST_KIND_COUNT] = {
    "Torvi_Online", "Torvi_Offline", "Calib_Spiro", "Calib_Gas", "Torvi_Big",
    "Calib_Gas_Torvi_Big", "Test_From_Device", "Torvi_Stabil_O2_Air", "Torvi_Cardiac_Output",
};

CVamberApp::CVamberApp() : CKelmApp("Vamber")
{
    for (int i = 0; i < TEST_KIND_COUNT; ++i)
        m_apszTestKinds[i] = g_apszTestKindKeys[i];
}

CVamberApp::~CVamberApp()
{
    delete m_pPatient;
}

void CVamberApp::SerialSettings(BOOL) {}

// Null when the running application is not a CVamberApp.
CVamberApp* VamberGetApp()
{
    return dynamic_cast<CVamberApp*>(AfxGetApp());
}

CVamberApp& theApp()
{
    return *VamberGetApp();
}
