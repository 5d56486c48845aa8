/*
 * Gets the ambient values from the user or the sensor and hands them to the application's
 * settings. Run copies the settings into a dialog, and DoModal may finish with a silent sensor
 * reading or open the window. While the window is open, m_nConfig follows the check boxes, and the
 * edit fields hold the values until OK moves them into the fields. Only a result of IDOK brings
 * values and configuration back to the application.
 */
#include "shell/dialogs/DlgAmbientConditions.h"

#include "documents/dialogs/OptionControls.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/Edit.h"

#include <algorithm>
#include <utility>

BEGIN_MESSAGE_MAP(CDlgAmbientConditions, CDialog)
    ON_COMMAND(IDC_AMBIENT_AUTO_ON, OnAutoRead)
    ON_COMMAND(IDC_AMBIENT_DONT_SHOW, OnDontShow)
    ON_COMMAND(IDC_AMBIENT_READ_NOW, OnReadNow)
END_MESSAGE_MAP()

CDlgAmbientConditions::CDlgAmbientConditions(CWnd* parent) : CDialog(IDD_AMBIENT_CONDITIONS, parent) {}

void CDlgAmbientConditions::SetExplicit(BOOL explicitCall)
{
    m_nConfig = explicitCall ? (m_nConfig | CFG_EXPLICIT) : (m_nConfig & ~CFG_EXPLICIT);
}

void CDlgAmbientConditions::Take(const AmbientReading& reading)
{
    m_temperature.value = reading.temperature;
    m_pressure.value = reading.pressure;
    m_humidity.value = reading.humidity;
}

INT_PTR CDlgAmbientConditions::DoModal()
{
    // The stored port may lie outside the range, so it is clamped before the silent reading uses
    // it: 0 becomes 1 and 150 becomes 100.
    m_port.value = std::clamp(m_port.value, m_port.min, m_port.max);
    if (m_nConfig & CFG_AUTO_READ) {
        AmbientReading reading;
        if (!CAmbientSensor::Read(m_port.value, FALSE, reading)) {
            // The flag lives only inside the dialog, since GetConfig masks it out; OnInitDialog
            // consumes it.
            m_nConfig |= CFG_PENDING;
        } else if (!(m_nConfig & CFG_EXPLICIT) && (m_nConfig & CFG_DONT_SHOW) &&
                   m_temperature.Contains(reading.temperature) && m_pressure.Contains(reading.pressure) &&
                   m_humidity.Contains(reading.humidity)) {
            // The reading is taken over only on this path. If the window has to show, it opens
            // with the caller's values.
            Take(reading);
            return IDOK;
        }
    }
    return CDialog::DoModal();
}

void CDlgAmbientConditions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    const std::pair<Field*, int> values[] = {
        {&m_temperature, IDC_AMBIENT_TEMPERATURE}, {&m_pressure, IDC_AMBIENT_PRESSURE}, {&m_humidity, IDC_AMBIENT_HUMIDITY}};
    for (auto [field, edit] : values) {
        DDX_Text(pDX, edit, field->value);
        DDV_MinMaxInt(pDX, field->value, field->min, field->max);
    }
    // When saving with automatic reading off, the disabled port field is skipped, so its text
    // can't hold up OK and m_port keeps its value.
    if (!pDX->m_bSaveAndValidate || (m_nConfig & CFG_AUTO_READ)) {
        DDX_Text(pDX, IDC_AMBIENT_PORT, m_port.value);
        DDV_MinMaxInt(pDX, m_port.value, m_port.min, m_port.max);
    }
}

BOOL CDlgAmbientConditions::OnInitDialog()
{
    // This check must be set before ApplyAutoRead runs below, because that takes CFG_AUTO_READ
    // back from the check box.
    CheckDlgButton(IDC_AMBIENT_AUTO_ON, (m_nConfig & CFG_AUTO_READ) ? BST_CHECKED : BST_UNCHECKED);
    // Shown as checked only with both bits set: a configuration of 3 checks it, while 2 leaves it
    // unchecked but keeps the bit.
    CheckDlgButton(IDC_AMBIENT_DONT_SHOW,
                   (m_nConfig & (CFG_AUTO_READ | CFG_DONT_SHOW)) == (CFG_AUTO_READ | CFG_DONT_SHOW) ? BST_CHECKED : BST_UNCHECKED);
    CDialog::OnInitDialog();
    OptionControls::SetSpinRange(*this, IDC_AMBIENT_TEMPERATURE_SPIN, m_temperature.min, m_temperature.max);
    OptionControls::SetSpinRange(*this, IDC_AMBIENT_PRESSURE_SPIN, m_pressure.min, m_pressure.max);
    OptionControls::SetSpinRange(*this, IDC_AMBIENT_HUMIDITY_SPIN, m_humidity.min, m_humidity.max);
    OptionControls::SetSpinRange(*this, IDC_AMBIENT_PORT_SPIN, m_port.min, m_port.max);
    if (auto* temperature = dynamic_cast<CEdit*>(GetDlgItem(IDC_AMBIENT_TEMPERATURE))) {
        temperature->SetFocus();
        temperature->SetSel(0, -1);
    }
    ApplyAutoRead();
    if (m_nConfig & CFG_PENDING) {
        // The failed reading again, now that the user sees what goes wrong.
        m_nConfig &= ~CFG_PENDING;
        // Posted, not called, so that the reading and its messages come after the initialisation
        // has returned.
        PostMessage(WM_COMMAND, IDC_AMBIENT_READ_NOW);
    }
    // FALSE keeps the focus that was set on the temperature above.
    return FALSE;
}

void CDlgAmbientConditions::ApplyAutoRead()
{
    const bool on = OptionControls::IsChecked(*this, IDC_AMBIENT_AUTO_ON);
    OptionControls::Enable(*this,
                           {IDC_AMBIENT_DONT_SHOW, IDC_AMBIENT_PORT, IDC_AMBIENT_PORT_SPIN, IDC_AMBIENT_READ_NOW,
                            IDC_AMBIENT_PORT_LABEL},
                           on);
    // Turning automatic reading off clears the check but not CFG_DONT_SHOW, so turning it on again
    // restores the choice: 3 becomes 2 with the box clear, then 3 with the box checked.
    CheckDlgButton(IDC_AMBIENT_DONT_SHOW, on && (m_nConfig & CFG_DONT_SHOW) ? BST_CHECKED : BST_UNCHECKED);
    m_nConfig = on ? (m_nConfig | CFG_AUTO_READ) : (m_nConfig & ~CFG_AUTO_READ);
}

void CDlgAmbientConditions::OnAutoRead() { ApplyAutoRead(); }

// Toggling works because ApplyAutoRead has brought check and bit into step whenever the box is
// enabled.
void CDlgAmbientConditions::OnDontShow() { m_nConfig ^= CFG_DONT_SHOW; }

void CDlgAmbientConditions::OnReadNow()
{
    // Only the port is taken: the values stay as typed until a reading replaces them.
    BOOL number = FALSE;
    const int port = int(GetDlgItemInt(IDC_AMBIENT_PORT, &number));
    // Text that is not a number falls back to the last port; the result is written back so that
    // the field shows the port really used.
    m_port.value = std::clamp(number ? port : m_port.value, m_port.min, m_port.max);
    SetDlgItemInt(IDC_AMBIENT_PORT, UINT(m_port.value));
    AmbientReading reading;
    if (!CAmbientSensor::Read(m_port.value, TRUE, reading))
        return;
    // TRUE makes the field signed, so that -5 survives the cast to UINT and shows as -5. Ranges
    // are not checked here but by DoDataExchange on OK.
    SetDlgItemInt(IDC_AMBIENT_TEMPERATURE, UINT(reading.temperature), TRUE);
    SetDlgItemInt(IDC_AMBIENT_PRESSURE, UINT(reading.pressure));
    SetDlgItemInt(IDC_AMBIENT_HUMIDITY, UINT(reading.humidity));
}

INT_PTR CDlgAmbientConditions::Run(CVamberApp& app, BOOL explicitCall, CWnd* parent)
{
    CDlgAmbientConditions dialog(parent);
    dialog.m_temperature.value = app.m_nTemperature;
    dialog.m_pressure.value = app.m_nPressure;
    dialog.m_humidity.value = app.m_nHumidity;
    dialog.m_port.value = app.m_nAmbientCom;
    dialog.SetConfig(app.m_nAmbientConfig);
    dialog.SetExplicit(explicitCall);
    const INT_PTR result = dialog.DoModal();
    // Anything but OK leaves the application untouched, changed check boxes and port included.
    if (result != IDOK)
        return result;
    app.m_nTemperature = dialog.m_temperature.value;
    app.m_nPressure = dialog.m_pressure.value;
    app.m_nHumidity = dialog.m_humidity.value;
    app.m_nAmbientConfig = dialog.GetConfig();
    app.m_nAmbientCom = dialog.m_port.value;
    app.m_dateAmbient = COleDateTime::GetCurrentTime();
    // Must come before SerialSettings, so that the user's own selection is what gets stored.
    app.m_strTombelParams = app.m_strTombelParamsOwn;
    app.SerialSettings(FALSE);
    return result;
}
