// Resource ids of the Tolmar library, which other deliverables also read by number.
#pragma once

#define IDS_MONTHS_GENITIVE         40000
#define IDS_FONT_FACES              40003
#define IDS_AT                      40102

// Zeroing of the measuring card: step names and failure texts, alternating.
#define IDS_CARD_INIT_STEPS 40002
// Serial port error texts: item 0 success, item 1 the prefix, item code + 1 the error.
#define IDS_RS232_ERRORS 40004
#define IDS_CARD_ACCESS_DENIED 41045
#define IDS_TIMER_FAILED 41048
// The maker's folder and the results folder below the working folder.
#define IDS_KELM_DIR 40100
#define IDS_TEST_RESULTS_DIR 40101
// Configuration of the reference authors: busy in another program, not saved, dialog title.
#define IDS_PREDICT_CONFIG_BUSY 41046
#define IDS_PREDICT_CONFIG_NOT_SAVED 41047
#define IDS_PREDICT_CONFIG_TITLE 41049

// Editing dialogs of the library: the text editor and the configuration of a check list.
#define IDD_TOLMAR_EDIT_TEXT        20002
#define IDD_TOLMAR_CONFIGURE        20006
#define IDC_EDIT_TEXT               40212
#define IDC_CHECK_LIST              40215
#define IDC_CHECK_ALL               40228
#define IDC_CHECK_NONE              40229
#define IDC_CONFIG_RESET            40230
#define IDC_CONFIG_SORT             40231
#define IDC_PASTE_STD               57637
#define IDS_CONFIGURE_PARAMS        41051
#define IDS_PARAMS_NOT_SAVED        41054
