// CPageKindArray: the pages of one print job of the test report, one page kind per page in page
// order. The document rebuilds it at the start of every print job.
#pragma once

#include "core/Array.h"

// Page kinds of the report. 0, 1, 17 and 18 are not used.
enum ReportPageKind : BYTE {
    PAGE_CHARTS = 2,               // Charts per Page charts, one under the other
    PAGE_TABLE = 3,                // a run of results-table rows
    PAGE_STABILISATION = 4,        // the O2/air stabilisation report
    PAGE_SUMMARY = 5,              // summary tables whole (portrait)
    PAGE_SUMMARY_1 = 6,            // summary tables, first half (landscape)
    PAGE_SUMMARY_2 = 7,            // summary tables, second half (landscape)
    PAGE_EVENTS = 8,
    PAGE_CALORIMETRY = 9,          // rest and exercise (portrait)
    PAGE_CALORIMETRY_REST = 10,    // landscape
    PAGE_CALORIMETRY_EXERCISE = 11,
    PAGE_COMMENT = 12,
    PAGE_CPET = 13,                // CPET report whole (portrait)
    PAGE_AT_PLOTS = 14,
    PAGE_AT_VIEWS = 15,
    PAGE_EXTRA_AT_PLOTS = 16,
    PAGE_CPET_1 = 19,              // CPET report, first half (landscape)
    PAGE_CPET_2 = 20,
    PAGE_CARDIAC_OUTPUT = 21,
};

class CPageKindArray : public CByteArray {
public:
    // Appends 'count' pages of one kind.
    void AddPages(BYTE kind, int count);
    // The page's number within its run of pages of one kind: 1 + the entries directly before
    // entry n (0-based) that hold the same kind.
    int GetPageInRun(int n) const;
};
