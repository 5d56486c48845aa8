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
// Spirometry link: the dialog shown while the spirometry program works, and its failure text.
#define IDD_BREVAN_LINK 20007
#define IDS_BREVAN_FAILED 41052
