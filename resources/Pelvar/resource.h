// Resource ids of the Pelvar bridge.
#pragma once

#define IDS_APP_TITLE 103
#define IDD_ABOUTBOX 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDC_PELVAR 109
#define IDS_EXECUTE_FAILED 112
#define IDS_PATIENT_FILE_FAILED 113
#define IDI_PELVAR 129
