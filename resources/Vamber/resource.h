// Ids of Vamber's resources.
#pragma once

// Online parameter catalogue: the entry of parameter i (0..53) is IDS_ONLINE_PARAM_FIRST + i,
// "long name\nshort name\nunit\ncolumn width\ndecimals".
#define IDS_ONLINE_PARAM_FIRST          3000

// Application object and settings
#define IDR_VAMBER_TYPE                 129
#define IDS_TEST_RESULTS_PATH           36052

// Events of a test: entering one event and editing the list of events.
#define IDD_EVENT                       146
#define IDD_EVENTS_EDITOR               148
#define IDC_EVENTS_ADD                  3
#define IDC_EVENT_COMMENT               1030
#define IDC_EVENT_NUMBER                1031
#define IDC_EVENT_NAME                  1033
#define IDC_EVENTS_LIST                 1042
#define IDC_EVENTS_REMOVE               1043
#define IDC_EVENTS_CHANGE               1044
#define IDC_EVENTS_NAME                 1045
#define IDC_EVENT_TIME                  1230
#define IDS_EVENT_NUMBER                36090
