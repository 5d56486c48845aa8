/*
 * Lets the user mark plots in a check list and stores the choice as a string with one '1' or '0'
 * per plot, in the fixed order of ThresholdPlots. OnInitDialog reads the caller's string,
 * OnCheckChange holds the marks to the set limits after each click, and OnOK checks the count
 * again before writing back. The string belongs to the caller and must outlive the dialog;
 * cancelling leaves it as it was.
 */
#include "views/dialogs/DlgTresholdsPresentationConfiguration.h"

#include "../../../resources/Vamber/resource.h"

#include "reports/ThresholdPlotList.h"

#include "ui/MessageBox.h"
#include "utilities/StringList.h"

namespace {

constexpr int kCheckChanged = CCheckDragListBox::NotifyCheckChanged;

CString ShortName(int parameter) { return LoadListItem(IDS_ONLINE_PARAM_FIRST + parameter, 1); }

} // namespace

BEGIN_MESSAGE_MAP(CDlgTresholdsPresentationConfiguration, CDialog)
    ON_CONTROL(kCheckChanged, IDC_PLOTS_LIST, OnCheckChange)
END_MESSAGE_MAP()

CDlgTresholdsPresentationConfiguration::CDlgTresholdsPresentationConfiguration(CString* config, CWnd* parent)
    : CDialog(IDD_TRESHOLDS_PRESENTATION, parent), m_pConfig(config)
{
}

CString CDlgTresholdsPresentationConfiguration::PlotText(int index)
{
    CString text;
    // A negative entry ends the curve list early. Two curves A and B over X give "A, B - (X)".
    for (int curve : ThresholdPlots[index].curves) {
        if (curve < 0)
            break;
        if (!text.IsEmpty())
            text += ", ";
        text += ShortName(curve);
    }
    return text + " - (" + ShortName(ThresholdPlots[index].x) + ")";
}

BOOL CDlgTresholdsPresentationConfiguration::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_list.CreateFromTemplate(this, IDC_PLOTS_LIST)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The position of a line is its plot: the order is fixed.
    m_list.SetCanDrag(FALSE);
    CString data;
    for (int plot = 0; plot < kPlotCount; ++plot) {
        // A string shorter than the plot list leaves the remaining plots unmarked: "01" marks only
        // the second one.
        const bool marked = plot < m_pConfig->GetLength() && (*m_pConfig)[plot] == '1';
        data += (plot ? "\n" : "") + PlotText(plot) + (marked ? "\n1" : "\n0");
    }
    m_list.SetData(data);
    ShowTitle();
    return TRUE;
}

int CDlgTresholdsPresentationConfiguration::MarkedCount() const
{
    int count = 0;
    for (int plot = 0; plot < kPlotCount; ++plot)
        count += IsMarked(plot) ? 1 : 0;
    return count;
}

void CDlgTresholdsPresentationConfiguration::ShowTitle()
{
    // Without a title format the window keeps the caption it has.
    if (m_strTitle.IsEmpty())
        return;
    CString title;
    title.Format(m_strTitle, MarkedCount());
    SetWindowText(title);
}

void CDlgTresholdsPresentationConfiguration::OnCheckChange()
{
    const int clicked = m_list.GetLastChangeItem();
    if (m_bSingleChoice) {
        // Exactly the clicked plot ends up marked, even if the click had just cleared it.
        for (int plot = 0; plot < kPlotCount; ++plot)
            Mark(plot, plot == clicked);
    } else if (m_nMin != 0 || m_nMax != 0) {
        // Both limits at 0 mean no limit. The count already includes the click, so with a maximum
        // of 9 the tenth mark is counted as 10 and taken back.
        const int count = MarkedCount();
        if (count > m_nMax) {
            AfxMessageBox(IDS_EXCEED_PARAMS_COUNT);
            Mark(clicked, !IsMarked(clicked));
        } else if (count < m_nMin && !m_bAllowFewer) {
            // Clearing a mark below the minimum is undone, unless m_bAllowFewer permits it for the
            // time being; OnOK still insists on the minimum.
            Mark(clicked, !IsMarked(clicked));
        }
    }
    m_list.Invalidate();
    ShowTitle();
}

void CDlgTresholdsPresentationConfiguration::OnOK()
{
    CString config;
    for (int plot = 0; plot < kPlotCount; ++plot)
        config += IsMarked(plot) ? '1' : '0';
    const int count = MarkedCount();
    if (m_bSingleChoice || (m_nMin == 0 && m_nMax == 0) || (count >= m_nMin && count <= m_nMax)) {
        *m_pConfig = config;
        EndDialog(IDOK);
        return;
    }
    CString text;
    // Equal limits call for one exact number, so that message takes a single value. The dialog
    // stays open either way.
    if (m_nMin == m_nMax)
        text.Format(IDS_MARK_NINE_PLOTS, m_nMin);
    else
        text.Format(IDS_PARAMS_COUNT_RANGE, m_nMin, m_nMax);
    AfxMessageBox(text, MB_OK);
}
