// Ids of the Tolmar library's resources that other deliverables read by number.
#define IDS_MONTHS_GENITIVE         40000
#define IDS_FONT_FACES              40003
#define IDS_AT                      40102
