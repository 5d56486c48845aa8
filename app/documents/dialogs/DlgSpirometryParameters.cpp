#include "documents/dialogs/DlgSpirometryParameters.h"

#include "../../../resources/Vamber/resource.h"

// Names, values and dates by columns; the third column's statics stand in the order 1122, 1124, 1123, 1125.
CDlgSpirometryParameters::CDlgSpirometryParameters(CWnd* parent)
    : CDlgTexts(IDD_SPIROMETRY_PARAMETERS, {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1122, 1124, 1123, 1125},
                parent)
{
}
