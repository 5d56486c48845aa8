// Ids of the lung-function tests. Parameter records, templates and reference equations address a
// test by these texts; the programs of the maker exchange them, so the spelling is fixed
// (including "Speach").
#pragma once

#include "core/String.h"

extern const CString TID_BODY;
extern const CString TID_BP;
extern const CString TID_COMPL;
extern const CString TID_DIFSB;
extern const CString TID_FV;
extern const CString TID_MVV;
extern const CString TID_NEP;
extern const CString TID_SPIRO;
extern const CString TID_RRS;
extern const CString TID_BABY_COMPL;
extern const CString TID_VOICING;
extern const CString TID_SPEACH;
extern const CString TID_FRC;
extern const CString TID_BPE;
extern const CString TID_DRT;
extern const CString TID_PIPE;
extern const CString TID_ANTERIOR;
extern const CString TID_POSTERIOR;
extern const CString TID_NSPIRO;
extern const CString TID_NFV;
extern const CString TID_NMVV;
extern const CString TID_LUMTAR;
