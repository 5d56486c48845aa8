#include "documents/dialogs/DlgPredicts.h"

#include "../../../resources/Vamber/resource.h"

// The texts fill the fourth column first, then the third, the first and the second.
CDlgPredicts::CDlgPredicts(CWnd* parent)
    : CDlgTexts(IDD_PREDICTS,
                {1130, 1131, 1132, 1133, 1126, 1127, 1128, 1129, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125}, parent)
{
}
