/*
 * Measures the sensor in two timed steps and turns the two mean readings into one coefficient.
 * OnStart opens the link and starts the worker for the air step, and a second press begins the gas
 * step. OnTimer counts the time down, while Work polls the sensor, sums the samples and decides
 * when a step is over. The worker leaves its results in atomics and posts a message, whose handler
 * updates the controls. The worker must be joined before the link is closed or the sums are
 * cleared, since no lock guards them.
 */
#include "documents/dialogs/DlgCalibrationO2Sensor.h"

#include "../../../resources/Vamber/resource.h"
#include "measure/unit/MeasUnit.h"
#include "measure/rows/NoValue.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "devices/RS232.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/ProgressCtrl.h"
#include "ui/WmMacros.h"
#include "utilities/Interface.h"

#include <cmath>

namespace {

constexpr UINT_PTR kStepTimer = 3;
constexpr UINT kTickMs = 50;
constexpr DWORD kBaud = 57600;
constexpr BYTE kRequest = 0x31;
constexpr double kAirO2 = 20.9;
constexpr double kUnitsPerPercent = 12.0;
constexpr DWORD kDisplayMs = 1000;
constexpr UINT WM_O2S_STATUS = WM_APP + 1;
constexpr UINT WM_O2S_CONCENTRATION = WM_APP + 2;
constexpr UINT WM_O2S_RESULT = WM_APP + 3;

CString Format(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgCalibrationO2Sensor, CDialog)
    ON_COMMAND(IDC_O2S_START, OnStart)
    ON_COMMAND(IDC_O2S_STOP, OnStop)
    ON_CONTROL(EN_KILLFOCUS, IDC_O2S_MODEL, OnModelKillFocus)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_O2S_STATUS, OnWorkerStatus)
    ON_MESSAGE(WM_O2S_CONCENTRATION, OnWorkerConcentration)
    ON_MESSAGE(WM_O2S_RESULT, OnWorkerResult)
END_MESSAGE_MAP()

CDlgCalibrationO2Sensor::CDlgCalibrationO2Sensor(CWnd* parent) : CDialog(IDD_CALIBRATION_O2_SENSOR, parent) {}

// Destroying a std::thread that is still joinable ends the program, so the join comes first; the
// link follows because the worker reads through it.
CDlgCalibrationO2Sensor::~CDlgCalibrationO2Sensor()
{
    EndWorker();
    CloseLink();
}

// The value is taken from the first four bytes; the blanks at 4, 7 and 10 and the line end at 11
// and 12 prove that the reply is aligned. On failure raw keeps its old value.
BOOL CDlgCalibrationO2Sensor::ParseReply(const BYTE* reply, int length, int& raw)
{
    if (length != kReplyLength || reply[4] != ' ' || reply[7] != ' ' || reply[10] != ' ' || reply[11] != '\r' ||
        reply[12] != '\n')
        return FALSE;
    const int value = CMeasUnit::HexNumber(reply, 4);
    if (value < 0)
        return FALSE;
    raw = value;
    return TRUE;
}

// With model gas 15.9, air mean 250 and gas mean 196 the sensor saw a change of -54 / 12 = -4.5 %
// where -5.0 % was due, which gives 1.11. Equal means divide by zero; the infinite or undefined
// result fails the range check in OnWorkerResult.
double CDlgCalibrationO2Sensor::Coefficient(double modelGas, double airMean, double gasMean)
{
    return (modelGas - kAirO2) / ((gasMean - airMean) / kUnitsPerPercent);
}

BOOL CDlgCalibrationO2Sensor::OnInitDialog()
{
    m_chart.SubclassDlgItem(IDC_O2S_CHART, this);
    m_spin.SubclassDlgItem(IDC_O2S_SPIN, this);
    CDialog::OnInitDialog();
    // The worker posts through this plain handle and so needs no call on the window object.
    m_hSelf = GetSafeHwnd();
    LOGFONT lf{};
    if (CFont* font = GetFont())
        font->GetLogFont(&lf);
    // The status line uses a bold copy of the dialog's font. The control does not own it, so it is
    // a member that lives as long as the dialog.
    lf.lfWeight = 700;
    if (m_boldFont.CreateFontIndirect(&lf))
        if (CWnd* status = GetDlgItem(IDC_O2S_STATUS))
            status->SetFont(&m_boldFont);
    // The chart works in thousandths of a percent: 100000 is the 100.0 at its top, and the values
    // given to SetLevel and AddValue are multiplied by 1000 to match.
    m_chart.SetRange(100000, 30, 0);
    m_chart.SetColours(0xDC5C10, 0xFACAAE);
    m_spin.SetBuddy(GetDlgItem(IDC_O2S_MODEL));
    m_spin.Init(0.0, 100.0, 1, m_dModelGas);
    SetDlgItemText(IDC_O2S_TOP, "100.0");
    SetDlgItemText(IDC_O2S_BOTTOM, "0.0");
    Reset();
    return TRUE;
}

void CDlgCalibrationO2Sensor::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_O2S_MODEL, m_dModelGas);
    DDV_MinMaxDouble(pDX, m_dModelGas, 0.0, 100.0);
}

// The gas step uses m_dModelGas and not the field, so a typed value is taken over when the field
// loses the focus.
void CDlgCalibrationO2Sensor::OnModelKillFocus() { UpdateData(TRUE); }

// Joins the worker before touching the sums, which are plain doubles that the worker writes.
void CDlgCalibrationO2Sensor::Reset()
{
    EndWorker();
    m_dAirSum = m_dGasSum = 0.0;
    m_nSamples = 0;
    m_dCoef = NO_VALUE;
    m_nState = READY;
    CString text;
    text.LoadString(IDS_O2S_PUT_IN_AIR);
    SetDlgItemText(IDC_O2S_STATUS, text);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    text.LoadString(IDS_O2S_STOP);
    SetDlgItemText(IDC_O2S_STOP, text);
    m_dwLastDisplay = GetTickCount();
    SetDlgItemText(IDC_O2S_COEF, Format("%.2f", theApp().m_dStabilO2Coef));
    SetDlgItemText(IDC_O2S_CONCENTRATION, "0");
    SetDefID(IDC_O2S_START);
    if (CWnd* start = GetDlgItem(IDC_O2S_START))
        GotoDlgCtrl(start);
    m_chart.Clear();
    UpdateData(FALSE);
    UpdateData(TRUE);
}

// The link is kept only after one request has brought a reply, so a non-null m_pLink has answered
// at least once. On failure the local link is closed and m_pLink stays null.
BOOL CDlgCalibrationO2Sensor::OpenLink()
{
    auto link = std::make_unique<CRS232>();
    BYTE reply[kReplyLength];
    DWORD read = 0;
    if (!link->Open(theApp().m_nStabilReadPort, kBaud) || link->SetTimeouts(0, 0, 4000, 0, 200) != 0 ||
        link->SendRequest(kRequest) != 0 || !link->Read(kReplyLength, reply, &read)) {
        link->Close();
        MsgBox(IDS_PORT_INIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_pLink = std::move(link);
    return TRUE;
}

void CDlgCalibrationO2Sensor::CloseLink()
{
    if (m_pLink)
        m_pLink->Close();
    m_pLink.reset();
}

void CDlgCalibrationO2Sensor::StartStep(int duration)
{
    SetTimer(kStepTimer, kTickMs);
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_O2S_PROGRESS))) {
        progress->SetRange32(0, duration);
        progress->SetPos(0);
    }
    m_nDuration = duration;
    m_nRemaining = duration;
    m_dwStepStart = GetTickCount();
}

void CDlgCalibrationO2Sensor::OnStart()
{
    CString text;
    switch (m_nState) {
    case READY:
        // The link stays open between runs; only the first Start, or one after a failed opening,
        // has to open it.
        if (!m_pLink && !OpenLink())
            return;
        // Also joins the worker of an earlier run, as assigning to a joinable std::thread would
        // end the program.
        Reset();
        text.LoadString(IDS_O2S_READING_ZERO);
        SetDlgItemText(IDC_O2S_STATUS, text);
        StartStep(kAirMs);
        m_nState = AIR;
        // Set before the thread exists, or its loop could end at once.
        m_bRun = true;
        m_worker = std::thread([this] { Work(); });
        break;
    case WAIT_GAS:
        text.LoadString(IDS_O2S_READING_GAS);
        SetDlgItemText(IDC_O2S_STATUS, text);
        StartStep(kGasMs);
        m_chart.SetLevel(int(m_dModelGas * 1000));
        m_dModelForResult = m_dModelGas;
        // The state changes last. The air step left the remaining time at 0, and a worker that saw
        // GAS before StartStep had renewed it would end the step immediately.
        m_nState = GAS;
        break;
    default:
        break; // a step runs
    }
}

// After a result this is the Next button: no time remains then, and only the reset takes effect.
void CDlgCalibrationO2Sensor::OnStop()
{
    if (m_nRemaining > 0) {
        KillTimer(kStepTimer);
        if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_O2S_PROGRESS)))
            progress->SetPos(0);
        m_nRemaining = 0;
    }
    m_nState = READY;
    Reset();
}

void CDlgCalibrationO2Sensor::OnTimer(UINT_PTR id)
{
    if (id != kStepTimer)
        return;
    auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_O2S_PROGRESS));
    // Zero is stored on one tick and the timer stopped on the next, so the bar stands full for a
    // moment before it clears.
    if (m_nRemaining < 1) {
        KillTimer(kStepTimer);
        if (progress)
            progress->SetPos(0);
        return;
    }
    // The unsigned difference stays right when the tick count wraps around.
    const DWORD elapsed = GetTickCount() - m_dwStepStart;
    if (progress)
        progress->SetPos(int(elapsed));
    m_nRemaining = elapsed >= DWORD(m_nDuration.load()) ? 0 : m_nDuration - int(elapsed);
}

// The worker looks at the flag once per round, so the join may wait for a read in progress. A
// repeated call does nothing more, which lets OnCancel, OnDestroy and the destructor all make it.
void CDlgCalibrationO2Sensor::EndWorker()
{
    m_bRun = false;
    if (m_worker.joinable())
        m_worker.join();
}

void CDlgCalibrationO2Sensor::OnCancel()
{
    EndWorker();
    CloseLink();
    CDialog::OnCancel();
}

void CDlgCalibrationO2Sensor::OnDestroy()
{
    EndWorker();
    CloseLink();
    CDialog::OnDestroy();
}

void CDlgCalibrationO2Sensor::Post(UINT message, WPARAM wParam)
{
    if (m_hSelf)
        ::PostMessage(m_hSelf, message, wParam, 0);
}

BOOL CDlgCalibrationO2Sensor::ReadSample(double& sample)
{
    BYTE reply[kReplyLength];
    DWORD read = 0;
    int raw = 0;
    if (!m_pLink || m_pLink->SendRequest(kRequest) != 0 || !m_pLink->Read(kReplyLength, reply, &read) ||
        !ParseReply(reply, int(read), raw))
        return FALSE;
    sample = raw / theApp().m_dStabilO2Divider;
    return TRUE;
}

void CDlgCalibrationO2Sensor::Work()
{
    while (m_bRun) {
        // The step as it stood when the sample was asked for: a reply that was on its way while the
        // step moved on belongs to the time before, and must not count in the last tenth.
        const int state = m_nState;
        const int remaining = m_nRemaining;
        // In the air step of 20000 ms this holds below 2000 ms: 18050 ms elapsed leave 1950, and
        // the sample counts. In the gas step it is the last 3 s.
        const bool lastTenth = remaining < m_nDuration * 0.1;
        // A sensor that stops answering still lets the step end, with a refused calibration.
        double sample = 0.0;
        const bool read = ReadSample(sample);
        // In WAIT_GAS neither branch applies: the sensor is still polled, but the sample is
        // dropped.
        if (state == AIR) {
            if (remaining >= 1) {
                if (read && lastTenth) {
                    m_dAirSum += sample;
                    ++m_nSamples;
                }
                continue;
            }
            // Without a sample the mean is undefined and the calibration is refused at its end.
            m_dAirMean = m_nSamples ? m_dAirSum / m_nSamples : std::nan("");
            // Mean and count are settled before WAIT_GAS is published, because from then on Start
            // can begin the gas step.
            m_nSamples = 0;
            m_nState = WAIT_GAS;
            Post(WM_O2S_STATUS, IDS_O2S_PUT_ON_BAG);
        } else if (state == GAS) {
            if (remaining >= 1) {
                if (read && lastTenth) {
                    m_dGasSum += sample;
                    ++m_nSamples;
                }
                if (read && GetTickCount() - m_dwLastDisplay >= kDisplayMs) {
                    // The preview takes air as 20.9 % and leaves the coefficient out: air mean 250
                    // and sample 190 show 20.9 - 60 / 12 = 15.9.
                    m_dShown = kAirO2 + (sample - m_dAirMean) / kUnitsPerPercent;
                    m_dwLastDisplay = GetTickCount();
                    Post(WM_O2S_CONCENTRATION);
                }
                continue;
            }
            const double gasMean = m_nSamples ? m_dGasSum / m_nSamples : std::nan("");
            m_dCoef = Coefficient(m_dModelForResult, m_dAirMean, gasMean);
            // The worker cannot join itself, so it only ends its loop and leaves the join to
            // OnWorkerResult. The state stays GAS, so Start does nothing until OnStop resets it.
            m_bRun = false;
            Post(WM_O2S_RESULT);
        }
    }
}

LRESULT CDlgCalibrationO2Sensor::OnWorkerStatus(WPARAM id, LPARAM)
{
    CString text;
    text.LoadString(UINT(id));
    SetDlgItemText(IDC_O2S_STATUS, text);
    return 0;
}

LRESULT CDlgCalibrationO2Sensor::OnWorkerConcentration(WPARAM, LPARAM)
{
    // Read once, so that text and chart get the same value even if the worker stores a new one
    // meanwhile.
    const double shown = m_dShown;
    SetDlgItemText(IDC_O2S_CONCENTRATION, Format("%.2f", shown));
    m_chart.AddValue(shown > 0 ? int(shown * 1000) : 0);
    return 0;
}

LRESULT CDlgCalibrationO2Sensor::OnWorkerResult(WPARAM, LPARAM)
{
    // The worker has ended its loop: join it before anything else starts one.
    EndWorker();
    const double coef = m_dCoef;
    CString text;
    text.LoadString(IDS_O2S_NEXT);
    SetDlgItemText(IDC_O2S_STOP, text);
    SetDlgItemText(IDC_O2S_COEF, std::isfinite(coef) ? Format("%.2f", coef) : CString());
    const bool accepted = coef >= 0.8 && coef <= 1.2; // false for an undefined mean too
    text.LoadString(accepted ? IDS_O2S_SUCCEEDED : IDS_O2S_FAILED);
    SetDlgItemText(IDC_O2S_STATUS, text);
    // Enter confirms an accepted coefficient, but leads to a new run after a refused one.
    const int focus = accepted ? IDOK : IDC_O2S_STOP;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(accepted);
    SetDefID(UINT(focus));
    if (CWnd* button = GetDlgItem(focus))
        GotoDlgCtrl(button);
    return 0;
}
