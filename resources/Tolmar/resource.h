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
// Patient dialogs, the patient search and the zeroing of the measuring card.
#define IDD_PATIENT_DATA            20001
#define IDD_PATIENT_LIST            20003
#define IDD_PATIENT_TESTS           20004
#define IDD_CARD_INIT               20005
#define IDD_PATIENT_SEARCH          20480
#define IDC_PD_LAST_NAME            40200
#define IDC_PD_PATIENT_CODE         40201
#define IDC_PD_FIRST_NAME           40202
#define IDC_PD_DAY                  40203
#define IDC_PD_MONTH                40204
#define IDC_PD_YEAR                 40205
#define IDC_PD_FEMALE               40206
#define IDC_PD_MALE                 40207
#define IDC_PD_HEIGHT               40208
#define IDC_PD_HEIGHT_SPIN          40209
#define IDC_PD_WEIGHT               40210
#define IDC_PD_WEIGHT_SPIN          40213
#define IDC_PL_HEADER               40214
#define IDC_PL_LIST                 40215
#define IDC_PL_NEW                  40216
#define IDC_PL_EDIT                 40217
#define IDC_PL_DELETE               40218
#define IDC_PL_SELECT               40219
#define IDC_PL_SEARCH               40220
#define IDC_PL_SEARCH_LABEL         40221
#define IDC_PT_KINDS                40222
#define IDC_PL_TESTS                40223
#define IDC_PT_DATES                40224
#define IDC_PT_DELETE_KIND          40225
#define IDC_PT_DELETE_TEST          40226
#define IDC_CI_PROGRESS             40227
#define IDC_PS_GRID                 1074
#define IDC_PS_LAST_NAME            1075
#define IDC_PS_FIRST_NAME           1076
#define IDC_PS_DAY                  1077
#define IDC_PS_MONTH                1078
#define IDC_PS_PROGRESS             1081
#define IDC_PS_YEAR                 1125
#define IDC_PS_REBUILD              1126
#define IDC_PS_SORT_LAST_NAME       1127
#define IDC_PS_SORT_FIRST_NAME      1128
#define IDC_PS_SORT_BIRTH_DATE      1129
#define IDS_PATIENT_COLUMNS         40001
#define IDS_ENTER_FIRST_NAME        41000
#define IDS_FIRST_NAME_INVALID      41001
#define IDS_ENTER_LAST_NAME         41002
#define IDS_LAST_NAME_INVALID       41003
#define IDS_ENTER_DAY               41004
#define IDS_DAY_NOT_NUMBER          41005
#define IDS_DAY_INVALID             41006
#define IDS_ENTER_MONTH             41007
#define IDS_MONTH_INVALID           41008
#define IDS_ENTER_YEAR              41009
#define IDS_YEAR_NOT_NUMBER         41010
#define IDS_YEAR_INVALID            41011
#define IDS_AGE_RANGE               41012
#define IDS_ENTER_HEIGHT            41013
#define IDS_HEIGHT_RANGE            41014
#define IDS_ENTER_WEIGHT            41015
#define IDS_WEIGHT_NOT_NUMBER       41016
#define IDS_WEIGHT_RANGE            41017
#define IDS_SELECT_SEX              41018
#define IDS_BIRTH_DATE_INVALID      41019
#define IDS_FIRST_NAME_TOO_LONG     41020
#define IDS_LAST_NAME_TOO_LONG      41021
#define IDS_AGE_UNDER               41022
#define IDS_AGE_GROUP               41023
#define IDS_PATIENT_CODE_INVALID    41024
#define IDS_DELETE_PATIENT_FAILED   41032
#define IDS_PATIENT_EXISTS          41033
#define IDS_DATABASE_FAILED         41034
#define IDS_SAVE_PATIENT_FAILED     41035
#define IDS_PATIENT_NOT_LOCATED     41036
#define IDS_NO_PATIENT_TESTS        41037
#define IDS_CONFIRM_DELETE_PATIENT  41050
#define IDS_PATIENT_SEARCH_COLUMNS  41055
#define IDS_PATIENT_SEARCH_TITLE    41056
#define IDS_REBUILD_INDEX_QUESTION  41057
// Spirometry link: the dialog shown while the spirometry program works, and its failure text.
#define IDD_BREVAN_LINK 20007
#define IDS_BREVAN_FAILED 41052
