// Ids of Vamber's resources.
#pragma once

// Online parameter catalogue: the entry of parameter i (0..53) is IDS_ONLINE_PARAM_FIRST + i,
// "long name\nshort name\nunit\ncolumn width\ndecimals".
#define IDS_ONLINE_PARAM_FIRST          3000

// Application object and settings
#define IDR_VAMBER_TYPE                 129
#define IDS_TEST_RESULTS_PATH           36052

// Measuring unit, blood-pressure monitor and their dialogs (zeroing, ventilation, message window)
#define IDD_ZEROING                     134
#define IDD_VENTILATION                 171
#define IDD_MESSAGE                     200
#define IDC_ZEROING_PROGRESS            1016
#define IDC_ZEROING_TEXT                1201
#define IDC_MESSAGE_TEXT                1214
#define IDS_INIT_PORT_FAILED            20252
#define IDS_DEVICE_COMM_FAILED          20253
#define IDS_PREPARE_ZERO_POINTS         36029
#define IDS_ZEROING_FLASH               36126
#define IDS_ZEROING_SYSTEM              36127
#define IDS_ASK_VENTILATION             36129
#define IDS_ZERO_POINTS_VERIFIED        36164
#define IDS_SENSOR_PORT_FAILED          36840
#define IDS_BP_COMM_PROBLEM             37900
