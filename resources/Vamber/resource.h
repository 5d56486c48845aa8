// Ids of Vamber's resources.
#pragma once

// Online parameter catalogue: the entry of parameter i (0..53) is IDS_ONLINE_PARAM_FIRST + i,
// "long name\nshort name\nunit\ncolumn width\ndecimals".
#define IDS_ONLINE_PARAM_FIRST          3000

// Application object and settings
#define IDR_VAMBER_TYPE                 129
#define IDS_TEST_RESULTS_PATH           36052
