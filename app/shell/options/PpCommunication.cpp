/*
 * Edits the serial ports and the sources of heart rate, temperature and humidity. All values sit
 * in one int array indexed by Value, which SetValues and GetValues copy whole and DoDataExchange
 * ties to the controls. The port fields are driven by a table that serves both the range check and
 * the spins. Two check boxes enable or grey out the controls that depend on them, once when the
 * page opens and again at each click.
 */
#include "shell/options/PpCommunication.h"

#include "documents/dialogs/OptionControls.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

#include <algorithm>

namespace {

// One port field: where its number sits in the value array, its edit and spin controls, and the
// limits used for both.
struct PortField {
    CPpCommunication::Value value;
    int edit, spin;
    int min, max;
};
// The sensor's port is checked like its spin and the stored setting, 1..100.
constexpr PortField kPorts[] = {
    {CPpCommunication::ComUnit, IDC_COMM_UNIT_PORT, IDC_COMM_UNIT_SPIN, 1, 100},
    {CPpCommunication::ComEffortDev, IDC_COMM_EFFORT_PORT, IDC_COMM_EFFORT_SPIN, 1, 100},
    {CPpCommunication::ComErgometrDev, IDC_COMM_ERGOMETER_PORT, IDC_COMM_ERGOMETER_SPIN, 1, 100},
    {CPpCommunication::CtrlCom, IDC_COMM_CTRL_PORT, IDC_COMM_CTRL_SPIN, 0, 100},
    {CPpCommunication::PortNrAddTempHumid, IDC_COMM_SENSOR_PORT, IDC_COMM_SENSOR_SPIN, 1, 100},
    {CPpCommunication::BPDevicePort, IDC_COMM_BP_PORT, IDC_COMM_BP_SPIN, 0, 100},
};

} // namespace

BEGIN_MESSAGE_MAP(CPpCommunication, CPropertyPage)
    ON_COMMAND(IDC_COMM_INNER_VENTRA, OnInnerVentra)
    ON_COMMAND(IDC_COMM_SENSOR_ON, OnSensorOn)
    ON_COMMAND(IDC_COMM_DIO_CARD, OnDioCard)
    ON_COMMAND(IDC_COMM_PORT_COM, OnPortCom)
END_MESSAGE_MAP()

CPpCommunication::CPpCommunication() : CPropertyPage(IDD_PP_COMMUNICATION) {}

// The array reference parameter fixes the length at compile time, so the copy cannot run past
// either array.
void CPpCommunication::SetValues(const int (&values)[ValueCount]) { std::copy(values, values + ValueCount, m_anValue); }

void CPpCommunication::GetValues(int (&values)[ValueCount]) const { std::copy(m_anValue, m_anValue + ValueCount, values); }

void CPpCommunication::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    for (const PortField& port : kPorts) {
        // The check follows its own DDX_Text directly, because on failure the exchange returns the
        // focus to the control handled last.
        DDX_Text(pDX, port.edit, m_anValue[port.value]);
        DDV_MinMaxInt(pDX, m_anValue[port.value], port.min, port.max);
    }
    // A radio group is stored as the zero-based index of the chosen button, so the order of the
    // buttons in the dialog defines the stored numbers.
    DDX_Radio(pDX, IDC_COMM_HR_NONE, m_anValue[SourceHr]);
    DDX_Check(pDX, IDC_COMM_INNER_VENTRA, m_anValue[ReadVentraInternal]);
    DDX_Radio(pDX, IDC_COMM_MONARK_PANEL, m_anValue[SourceHrMonark829]);
    DDX_Check(pDX, IDC_COMM_SENSOR_ON, m_anValue[ReadAddTempHumid]);
    DDX_Radio(pDX, IDC_COMM_SENSOR_RADIO, m_anValue[CommKindAddTempHumid]);
}

BOOL CPpCommunication::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // On Windows NT the unit is reached through a serial port, so the port controls are usable and
    // the card choice is not.
    if (theApp().m_bWindowsNT) {
        OptionControls::Enable(*this, {IDC_COMM_UNIT_LABEL, IDC_COMM_UNIT_PORT, IDC_COMM_UNIT_SPIN}, true);
        OptionControls::Enable(*this, {IDC_COMM_DIO_CARD}, false);
    }
    for (const PortField& port : kPorts)
        OptionControls::SetSpinRange(*this, port.spin, port.min, port.max);
    // The kind of connection is no longer chosen here; its value passes through.
    OptionControls::Show(*this, {IDC_COMM_CONNECTION_GROUP, IDC_COMM_DIO_CARD, IDC_COMM_PORT_COM}, false);
    // Filling the check boxes sends no command, so both handlers are called by hand to make the
    // dependent controls match the loaded values.
    OnInnerVentra();
    OnSensorOn();
    return TRUE;
}

// Greying the buttons does not clear the selection: the heart rate source chosen earlier stays in
// the array and is there again when the box is unchecked.
void CPpCommunication::OnInnerVentra()
{
    // The unit's own receiver gives the heart rate: no other source is used.
    OptionControls::Enable(*this,
                           {IDC_COMM_HR_NONE, IDC_COMM_HR_TREADMILL, IDC_COMM_HR_CYCLOERGOMETER, IDC_COMM_HR_PULSOXIMETER,
                            IDC_COMM_HR_VENTRA, IDC_COMM_HR_CARDIAX, IDC_COMM_HR_BP_MANOMETER},
                           !OptionControls::IsChecked(*this, IDC_COMM_INNER_VENTRA));
}

void CPpCommunication::OnSensorOn()
{
    OptionControls::Enable(*this, {IDC_COMM_SENSOR_RADIO, IDC_COMM_SENSOR_RS232, IDC_COMM_SENSOR_PORT, IDC_COMM_SENSOR_SPIN},
                           OptionControls::IsChecked(*this, IDC_COMM_SENSOR_ON));
}

void CPpCommunication::OnDioCard()
{
    OptionControls::Enable(*this, {IDC_COMM_UNIT_LABEL, IDC_COMM_UNIT_PORT, IDC_COMM_UNIT_SPIN}, false);
}

void CPpCommunication::OnPortCom()
{
    OptionControls::Enable(*this, {IDC_COMM_UNIT_LABEL, IDC_COMM_UNIT_PORT, IDC_COMM_UNIT_SPIN}, true);
}
