// Ids of the resource chain test scripts.
#define IDS_GREETING                1000
#define IDS_MONTHS                  1001
#define IDS_ESCAPES                 1002
#define IDS_ONLY_ENGLISH            1003
#define IDS_FORMAT                  1004
#define IDS_JOINED                  1005
#define IDS_SHARED                  1100
#define IDS_LIBRARY                 1101
#define IDS_PROGRAM_ENGLISH         1102

#define IDD_SETTINGS                200
#define IDC_NAME                    1201
#define IDC_SEX                     1202
#define IDC_SMOKER                  1203
#define IDC_PROGRESS                1204
// Written as an expression, so a script parser has to evaluate it: 1204 + 1 gives 1205.
// Renumbering IDC_PROGRESS moves this id with it.
#define IDC_TREADMILL               (IDC_PROGRESS + 1)

#define IDD_STYLES                  201

#define IDR_MAIN                    128
#define IDR_VIEW                    129
#define ID_TEST_LABORATORY          32813
#define ID_TEST_TREADMILL           32814
#define ID_VIEW_ZOOM                32900
#define ID_VIEW_SYNC                32901
#define IDB_LOGO                    20000

#ifdef APSTUDIO_INVOKED
// Reached only while APSTUDIO_INVOKED is defined. The next line is neither a directive nor C++, so
// a reader that fails to skip the whole block stumbles over it.
#define _APS_NEXT_RESOURCE_VALUE    130
this line is skipped with the block
#endif
