// Resource ids of the Dobrel library.
#pragma once

// The "Database Manager" dialog that owns an exchange with the patient-database program, and its icon.
#define IDD_DTB_LINK 20000
#define IDI_DTB_LINK 20001
