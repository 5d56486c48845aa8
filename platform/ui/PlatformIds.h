// Ids of the platform library's own strings (resources/Platform): the framework's texts that
// data exchange and validation, the file dialogs, property sheets and printing show.
#pragma once

#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
// A file that does not hold what its reader expects.
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF115

#define AFX_IDP_FAILED_TO_START_PRINT 0xF120
#define AFX_IDS_FILE_NOT_FOUND 0xF121
#define AFX_IDS_FILE_REPLACE 0xF122
#define AFX_IDS_OPENFILE 0xF123
#define AFX_IDS_SAVEFILE 0xF124
#define AFX_IDS_PS_OK 0xF125
#define AFX_IDS_PS_CANCEL 0xF126
#define AFX_IDS_PS_APPLY_NOW 0xF127
#define AFX_IDS_PREVIEW_PRINT 0xF128
#define AFX_IDS_PREVIEW_NEXT 0xF129
#define AFX_IDS_PREVIEW_PREV 0xF12A
#define AFX_IDS_PREVIEW_CLOSE 0xF12B
#define AFX_IDS_PREVIEW_PAGE 0xF12C
#define AFX_IDS_PREVIEW_TITLE 0xF12D
#define AFX_IDS_NOTHING_TO_PRINT 0xF12E
#define AFX_IDS_PREVIEW_ONEPAGE 0xF12F
#define AFX_IDS_PREVIEW_TWOPAGE 0xF130
#define AFX_IDS_PREVIEW_ZOOMIN 0xF131
#define AFX_IDS_PREVIEW_ZOOMOUT 0xF132
