/*
 * Edits the settings of the stabilised-mixture test and links two buttons to the valves they try
 * out. The values are copied in by SetValues, moved to and from the controls by DoDataExchange and
 * copied out by GetValues. Opening the page also sets the spin ranges and opens the valve link
 * that the base page's buttons work through.
 */
#include "shell/options/PPStabilisation.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/WmMacros.h"

#include <iterator>

namespace {

struct SpinField {
    int spin;
    double min, max;
    int decimals;
};
// The row number ties three things together: this table, m_spin and the positions array in
// OnInitDialog. A row added or moved here must be added or moved there too, and m_spin has room
// for eight.
constexpr SpinField kSpins[] = {
    {IDC_STABIL_O2_CONC_SPIN, 21, 100, 2}, {IDC_STABIL_TEMP_SPIN, 20, 25, 0},   {IDC_STABIL_HUMID_SPIN, 0, 100, 0},
    {IDC_STABIL_O2_FLOW_SPIN, 1, 100, 0},  {IDC_STABIL_AIR_FLOW_SPIN, 1, 100, 0}, {IDC_STABIL_VOLUME_SPIN, 10, 100, 0},
    {IDC_STABIL_READ_SPIN, 0, 10, 0},      {IDC_STABIL_CTRL_SPIN, 0, 10, 0},
};

} // namespace

BEGIN_MESSAGE_MAP(CPPStabilisation, CValvePage)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_STABIL_O2_OPEN, OnButton0)
    ON_COMMAND(IDC_STABIL_AIR_OPEN, OnButton1)
END_MESSAGE_MAP()

CPPStabilisation::CPPStabilisation() : CValvePage(IDD_PP_STABILISATION, IDC_STABIL_O2_OPEN, IDC_STABIL_AIR_OPEN) {}


void CPPStabilisation::DoDataExchange(CDataExchange* pDX)
{
    CValvePage::DoDataExchange(pDX);
    for (size_t i = 0; i < std::size(kSpins); ++i)
        DDX_Control(pDX, kSpins[i].spin, m_spin[i]);
    DDX_Radio(pDX, IDC_STABIL_O2_METHOD, m_values.method);
    DDX_Text(pDX, IDC_STABIL_O2_CONC, m_values.o2Concentration);
    // These limits repeat those in kSpins, so change both places.
    DDV_MinMaxDouble(pDX, m_values.o2Concentration, 21.0, 100.0);
    DDX_Text(pDX, IDC_STABIL_TEMP, m_values.airTemperature);
    DDV_MinMaxDouble(pDX, m_values.airTemperature, 20.0, 25.0);
    DDX_Text(pDX, IDC_STABIL_HUMID, m_values.airHumidity);
    DDX_Text(pDX, IDC_STABIL_O2_FLOW, m_values.o2Flow);
    DDX_Text(pDX, IDC_STABIL_AIR_FLOW, m_values.airFlow);
    DDX_Text(pDX, IDC_STABIL_VOLUME, m_values.prepareVolume);
    DDX_Text(pDX, IDC_STABIL_READ_PORT, m_values.readPort);
    DDX_Text(pDX, IDC_STABIL_CTRL_PORT, m_values.ctrlPort);
}

BOOL CPPStabilisation::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the m_spin controls that Init
    // then works on.
    CValvePage::OnInitDialog();
    const double positions[] = {m_values.o2Concentration, m_values.airTemperature, m_values.airHumidity,
                                m_values.o2Flow,          m_values.airFlow,        m_values.prepareVolume,
                                double(m_values.readPort), double(m_values.ctrlPort)};
    for (size_t i = 0; i < std::size(kSpins); ++i)
        m_spin[i].Init(kSpins[i].min, kSpins[i].max, kSpins[i].decimals, positions[i]);
    CString o2, air;
    o2.Format("%d", kO2Valve);
    air.Format("%d", kAirValve);
    // The port and valve numbers are handed over before the link is opened, here valve 10 for the
    // first button and 8 for the second.
    SetValveSetup(m_values.ctrlPort, o2, air);
    OpenLink();
    return TRUE;
}
