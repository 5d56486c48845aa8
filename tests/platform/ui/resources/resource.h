// Ids of the document template test scripts.
#define IDR_VAMBERTYPE              129
#define IDR_LUMTARTYPE              133
#define IDR_TWOEXTENSIONS           140
#define IDR_SHORTSTRING             141

// Frames, menus and bars.
#define IDR_MAINFRAME               150
#define ID_TEST_START               32773
#define ID_TEST_STOP                32789
#define ID_TEST_MARK                32790
#define ID_INDICATOR_PATIENT        59200
