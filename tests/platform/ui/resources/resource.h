// Ids of the document template test scripts.
#define IDR_VAMBERTYPE              129
#define IDR_LUMTARTYPE              133
#define IDR_TWOEXTENSIONS           140
#define IDR_SHORTSTRING             141
