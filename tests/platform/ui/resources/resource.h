// Ids of the document template test scripts.
#define IDR_VAMBERTYPE              129
#define IDR_LUMTARTYPE              133
#define IDR_TWOEXTENSIONS           140
#define IDR_SHORTSTRING             141

// Dialogs of the dialog and data exchange tests.
#define IDD_SAMPLE                  200
#define IDD_PAGE_PATIENT            201
#define IDD_PAGE_DEVICE             202
#define IDD_MISSING                 299
// GetDlgItem and WM_COMMAND tell controls apart by id alone, so two controls in one dialog must
// not share a number. The ids are not in strict order: 1098 stands between 1021 and 1022.
#define IDC_NAME                    1001
#define IDC_AGE                     1002
#define IDC_COUNT                   1003
#define IDC_LONG                    1004
#define IDC_DWORD                   1005
#define IDC_SHORT                   1006
#define IDC_BYTE                    1007
#define IDC_WEIGHT                  1008
#define IDC_FLOAT                   1009
#define IDC_SMOKER                  1010
#define IDC_SEX_MALE                1011
#define IDC_SEX_FEMALE              1012
#define IDC_SEX_OTHER               1013
#define IDC_PROTOCOL                1014
#define IDC_DEVICE                  1015
#define IDC_APPLY_NOW               1016
#define IDC_HEIGHT                  1020
#define IDC_PORT                    1021
#define IDC_PORT_HIDDEN             1098
#define IDC_HEIGHT_SPIN             1022

// Frames, menus and bars.
#define IDR_MAINFRAME               150
// A menu command and a control notification both arrive as WM_COMMAND with the id in the low word
// of wParam. Commands from 32773 up therefore stay clear of the control ids near 1000.
#define ID_TEST_START               32773
#define ID_TEST_STOP                32789
#define ID_TEST_MARK                32790
#define ID_INDICATOR_PATIENT        59200
