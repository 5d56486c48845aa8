/*
 * Defines the id texts once for all users. They are objects, so the initialisers of other global
 * objects should not count on them being constructed yet.
 */
#include "parameters/TestIds.h"

const CString TID_BODY = "Body";
const CString TID_BP = "BP";
const CString TID_COMPL = "Compl";
const CString TID_DIFSB = "DifSB";
const CString TID_FV = "FV";
const CString TID_MVV = "MVV";
const CString TID_NEP = "NEP";
const CString TID_SPIRO = "Spiro";
const CString TID_RRS = "RRS";
const CString TID_BABY_COMPL = "BabyCompl";
const CString TID_VOICING = "Voicing";
const CString TID_SPEACH = "Speach";
const CString TID_FRC = "FRC";
const CString TID_BPE = "BPE";
const CString TID_DRT = "DRT";
// The text contains a slash, which the identifier does not show.
const CString TID_PIPE = "PI/PE";
const CString TID_ANTERIOR = "Anterior";
const CString TID_POSTERIOR = "Posterior";
const CString TID_NSPIRO = "NSpiro";
const CString TID_NFV = "NFV";
const CString TID_NMVV = "NMVV";
const CString TID_LUMTAR = "Lumtar";
