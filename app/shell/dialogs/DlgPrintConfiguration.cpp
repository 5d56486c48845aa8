/*
 * Edits the print settings on a copy and stores them only if something changed. Run fills the
 * dialog from the application, and SetValues and SetPlotSelections keep each value twice, as given
 * and as edited. Names, colour and chart count travel through DoDataExchange, the report parts
 * through OnInitDialog and OnOK, and the plot selections through a dialog opened from here.
 * GetValues compares the two copies, and its result decides whether Run writes anything back.
 */
#include "shell/dialogs/DlgPrintConfiguration.h"

#include "views/dialogs/DlgTresholdsPresentationConfiguration.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "utilities/Text.h"

namespace {

// The report parts with a check, by bit of "Print Configuration".
struct Part {
    int bit;
    int check;
};
// Each entry ties one bit to its check box, and both OnInitDialog and OnOK loop over this table,
// so a new part needs only a new entry and its control.
constexpr Part kParts[] = {
    {0, IDC_PRINT_PART_CHARTS},      {1, IDC_PRINT_PART_TABLE},      {2, IDC_PRINT_PART_STABILISATION},
    {3, IDC_PRINT_PART_ADDITIONAL},  {4, IDC_PRINT_PART_EVENTS},     {5, IDC_PRINT_PART_CALORIMETRY},
    {6, IDC_PRINT_PART_COMMENT},     {7, IDC_PRINT_PART_AT_REPORT},  {8, IDC_PRINT_PART_EXTRA_CHARTS},
    {9, IDC_PRINT_PART_CO},
};
constexpr int kNinePlots = 9, kMinExtraPlots = 2, kMaxExtraPlots = 4;

void Trim(CString& text) { TrimString(text, TRUE, TRUE, TRUE); }

} // namespace

BEGIN_MESSAGE_MAP(CDlgPrintConfiguration, CDialog)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PRINT_NAME1, IDC_PRINT_NAME2, OnNameKillFocus)
    ON_COMMAND(IDC_PRINT_NINE_PLOTS, OnNinePlots)
    ON_COMMAND(IDC_PRINT_EXTRA_PLOTS, OnExtraPlots)
END_MESSAGE_MAP()

CDlgPrintConfiguration::CDlgPrintConfiguration(CWnd* parent) : CDialog(IDD_PRINT_CONFIGURATION, parent) {}

void CDlgPrintConfiguration::SetValues(const CString& name1, const CString& name2, int color, int spare,
                                       int chartsPerPage, int spareValue, int printConfiguration)
{
    m_values.name1 = name1;
    m_values.name2 = name2;
    m_values.color = color;
    m_values.spare = spare;
    m_values.chartsPerPage = chartsPerPage;
    m_values.spareValue = spareValue;
    m_values.printConfiguration = printConfiguration;
    // The whole structure is copied, plot selections included, so SetValues and SetPlotSelections
    // may be called in either order before the dialog runs.
    m_given = m_values;
}

BOOL CDlgPrintConfiguration::GetValues(CString& name1, CString& name2, int& color, int& spare, int& chartsPerPage,
                                       int& spareValue, int& printConfiguration) const
{
    name1 = m_values.name1;
    name2 = m_values.name2;
    color = m_values.color;
    spare = m_values.spare;
    chartsPerPage = m_values.chartsPerPage;
    spareValue = m_values.spareValue;
    printConfiguration = m_values.printConfiguration;
    // The comparison covers each member of Values, so a change to a plot selection alone also
    // counts, although this method doesn't return the selections.
    return m_values == m_given ? FALSE : TRUE;
}

void CDlgPrintConfiguration::SetPlotSelections(const CString& ninePlots, const CString& extraPlots)
{
    m_values.ninePlots = m_given.ninePlots = ninePlots;
    m_values.extraPlots = m_given.extraPlots = extraPlots;
}

void CDlgPrintConfiguration::GetPlotSelections(CString& ninePlots, CString& extraPlots) const
{
    ninePlots = m_values.ninePlots;
    extraPlots = m_values.extraPlots;
}

BOOL CDlgPrintConfiguration::Run(CVamberApp& app, CWnd* parent)
{
    CDlgPrintConfiguration dialog(parent);
    dialog.SetValues(app.m_strInstName1, app.m_strInstName2, app.m_nPrintColor, 0, app.m_nChartsPerPage, 0,
                     app.m_nPrintConfiguration);
    dialog.SetPlotSelections(app.m_str9PlotATConfig, app.m_strExtraPlotATConfig);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    CString name1, name2;
    // Taken into locals first, so that the application's settings stay as they are until a change
    // is certain.
    int color, spare, charts, spareValue, parts;
    // OK without a change ends like Cancel: nothing is stored and the result is FALSE.
    if (!dialog.GetValues(name1, name2, color, spare, charts, spareValue, parts))
        return FALSE;
    app.m_strInstName1 = name1;
    app.m_strInstName2 = name2;
    app.m_nPrintColor = color;
    app.m_nChartsPerPage = charts;
    app.m_nPrintConfiguration = parts;
    dialog.GetPlotSelections(app.m_str9PlotATConfig, app.m_strExtraPlotATConfig);
    // Must come before SerialSettings, so that the user's own selection is stored.
    app.m_strTombelParams = app.m_strTombelParamsOwn;
    app.SerialSettings(FALSE);
    return TRUE;
}

void CDlgPrintConfiguration::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT_CHARTS_SPIN, m_spin);
    DDX_Text(pDX, IDC_PRINT_NAME1, m_values.name1);
    DDX_Text(pDX, IDC_PRINT_NAME2, m_values.name2);
    if (pDX->m_bSaveAndValidate) {
        // Trimmed however the focus left them.
        Trim(m_values.name1);
        Trim(m_values.name2);
    }
    // The length is checked after trimming, so blanks around a name don't count towards the 60
    // characters.
    DDV_MaxChars(pDX, m_values.name1, kMaxName);
    DDV_MaxChars(pDX, m_values.name2, kMaxName);
    DDX_Check(pDX, IDC_PRINT_COLOR, m_values.color);
    DDX_Text(pDX, IDC_PRINT_CHARTS, m_values.chartsPerPage);
    DDV_MinMaxInt(pDX, m_values.chartsPerPage, 2, 4);
}

BOOL CDlgPrintConfiguration::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A configuration of 5, for example, has bits 0 and 2 set and checks the charts and the
    // stabilisation.
    for (const Part& part : kParts)
        CheckDlgButton(part.check, (m_values.printConfiguration >> part.bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
    // Has to follow the base call, whose data exchange attaches m_spin to its control.
    m_spin.Init(2, 4, 0, m_values.chartsPerPage);
    if (CWnd* first = GetDlgItem(IDC_PRINT_NAME1))
        first->SetFocus();
    // FALSE keeps the focus that was set on the first name.
    return FALSE;
}

// Serves both name fields through an id range, so their ids must stay next to each other in the
// resources. It tidies only the text on screen; m_values gets the names in DoDataExchange.
void CDlgPrintConfiguration::OnNameKillFocus(UINT id)
{
    CString text;
    GetDlgItemText(int(id), text);
    Trim(text);
    SetDlgItemText(int(id), text);
}

void CDlgPrintConfiguration::OnNinePlots()
{
    // The selection is edited in m_values, so cancelling this dialog afterwards drops the change
    // before it reaches the application.
    CDlgTresholdsPresentationConfiguration plots(&m_values.ninePlots, this);
    // Both limits are nine, and m_bAllowFewer relaxes the lower one.
    plots.SetLimits(kNinePlots, kNinePlots);
    plots.m_bAllowFewer = TRUE;
    plots.DoModal();
}

void CDlgPrintConfiguration::OnExtraPlots()
{
    CString title;
    title.LoadString(IDS_EXTRA_PLOTS_TITLE);
    CDlgTresholdsPresentationConfiguration plots(&m_values.extraPlots, this);
    // Between two and four plots; here m_bAllowFewer is left at its default.
    plots.SetLimits(kMinExtraPlots, kMaxExtraPlots);
    plots.SetTitle(title);
    plots.DoModal();
}

void CDlgPrintConfiguration::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Only the bits in the table are changed and others pass through: 0x401 with the charts
    // unchecked becomes 0x400, bit 10 being kept.
    for (const Part& part : kParts) {
        if (IsDlgButtonChecked(part.check) == BST_CHECKED)
            m_values.printConfiguration |= 1 << part.bit;
        else
            m_values.printConfiguration &= ~(1 << part.bit);
    }
    EndDialog(IDOK);
}
