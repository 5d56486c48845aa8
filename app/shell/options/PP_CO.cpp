/*
 * Edits the settings of the cardiac output test and links two buttons to lists of valves. The
 * values travel as one struct: copied in, exchanged with the controls, copied out. The valve lists
 * come separately through SetValveLists and must be given before the page opens, since
 * OnInitDialog passes them on to the valve setup.
 */
#include "shell/options/PP_CO.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/WmMacros.h"

#include <iterator>

namespace {

struct SpinField {
    int spin;
    double min, max;
};
// Rows are matched by index with m_spin and with the positions array in OnInitDialog, so the three
// must keep the same order and length, seven.
constexpr SpinField kSpins[] = {
    {IDC_CO_CO2_FLOW_SPIN, 1, 100}, {IDC_CO_AIR_FLOW_SPIN, 1, 100},      {IDC_CO_VOLUME_SPIN, 1, 100},
    {IDC_CO_READ_SPIN, 0, 10},      {IDC_CO_CTRL_SPIN, 0, 10},           {IDC_CO_MAX_BREATHS_SPIN, 1, 1000},
    {IDC_CO_UNEVENNESS_SPIN, 1, 50},
};

} // namespace

BEGIN_MESSAGE_MAP(CPP_CO, CValvePage)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_CO_CO2_OPEN, OnButton0)
    ON_COMMAND(IDC_CO_AIR_OPEN, OnButton1)
END_MESSAGE_MAP()

CPP_CO::CPP_CO() : CValvePage(IDD_PP_CO, IDC_CO_CO2_OPEN, IDC_CO_AIR_OPEN) {}

void CPP_CO::DoDataExchange(CDataExchange* pDX)
{
    CValvePage::DoDataExchange(pDX);
    for (size_t i = 0; i < std::size(kSpins); ++i)
        DDX_Control(pDX, kSpins[i].spin, m_spin[i]);
    DDX_Text(pDX, IDC_CO_CO2_FLOW, m_values.co2Flow);
    DDX_Text(pDX, IDC_CO_AIR_FLOW, m_values.airFlow);
    DDX_Text(pDX, IDC_CO_VOLUME, m_values.prepareVolume);
    DDX_Text(pDX, IDC_CO_READ_PORT, m_values.readPort);
    DDX_Text(pDX, IDC_CO_CTRL_PORT, m_values.ctrlPort);
    DDX_Text(pDX, IDC_CO_MAX_BREATHS, m_values.maxBreaths);
    // The same limits stand in kSpins; keep the two in step.
    DDV_MinMaxInt(pDX, m_values.maxBreaths, 1, 1000);
    DDX_Text(pDX, IDC_CO_UNEVENNESS, m_values.maxUnevenness);
    DDV_MinMaxInt(pDX, m_values.maxUnevenness, 1, 50);
    DDX_Check(pDX, IDC_CO_WITH_EKG, m_values.withEcg);
}

BOOL CPP_CO::OnInitDialog()
{
    CValvePage::OnInitDialog();
    const double positions[] = {m_values.co2Flow,          m_values.airFlow,          m_values.prepareVolume,
                                double(m_values.readPort), double(m_values.ctrlPort), double(m_values.maxBreaths),
                                double(m_values.maxUnevenness)};
    for (size_t i = 0; i < std::size(kSpins); ++i)
        m_spin[i].Init(kSpins[i].min, kSpins[i].max, 0, positions[i]);
    // The setup precedes OpenLink so that the link is opened with the control port already known.
    SetValveSetup(m_values.ctrlPort, m_strCO2Valves, m_strAirValves);
    OpenLink();
    return TRUE;
}
