// Ids of the platform library's own strings (resources/Platform): the framework's texts that
// data exchange and validation show.
#pragma once

#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
// A file that does not hold what its reader expects.
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF115
