// The running O2/air stabilisation test: its devices, the stabilisation thread, the preparation of
// the bag on the first start and the dosing per packet during the test.
#include "documents/DocStabilO2AirTest.h"

#include "../../resources/Vamber/resource.h"
#include "documents/StabilControlPort.h"
#include "documents/StabilDoser.h"
#include "documents/StabilDosing.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/StabilMeasSystem.h"
#include "measure/dialogs/DlgMessage.h"
#include "documents/dialogs/DlgTimedProgress.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <cmath>
#include <numeric>

namespace {

constexpr double kAirO2 = CStabilDosing::kAirO2;
// An O2 deficit below this (0.05 % steps) is taken as none.
constexpr double kLeastO2Deficit = 0.2;

} // namespace

// ------------------------------------------------------------------------------------------ Devices

BOOL CDocStabilO2AirTest::OpenDevices()
{
    CVamberApp& app = theApp();
    if (!m_pMeasSystem && app.m_nStabilReadPort != 0)
        m_pMeasSystem = std::make_unique<CStabilMeasSystem>(app.m_nStabilReadPort);
    if (!m_pControlPort->IsOpen() && app.m_nStabilCtrlPort != 0 && !m_pControlPort->Open(app.m_nStabilCtrlPort)) {
        MsgBox(IDS_PORT_INIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return m_pMeasSystem ? m_pMeasSystem->Open(0) : TRUE;
}

void CDocStabilO2AirTest::CloseDevices()
{
    if (m_pMeasSystem)
        m_pMeasSystem->Close();
    m_pMeasSystem.reset();
    m_pControlPort->Close();
}

BOOL CDocStabilO2AirTest::ReadSensor(double& oxygen, double& temperature, double& humidity)
{
    if (!m_pMeasSystem)
        return FALSE;
    std::lock_guard guard(m_sensorLock);
    return m_pMeasSystem->ReadStabilValues(&oxygen, &temperature, &humidity);
}

BOOL CDocStabilO2AirTest::ReadCurrentValues()
{
    double oxygen = m_dOxygen, temperature = m_dTemperature, humidity = m_dHumidity;
    if (!ReadSensor(oxygen, temperature, humidity))
        return FALSE;
    m_dOxygen = theApp().m_dStabilO2Coef * oxygen - m_dOxygenOffset;
    m_dTemperature = temperature;
    m_dHumidity = humidity;
    return TRUE;
}

BOOL CDocStabilO2AirTest::ZeroOxygenSensor()
{
    CDlgMessage window;
    CString text;
    text.Format(IDS_STABIL_ZERO_READING, kZeroReadingSeconds);
    if (window.Create()) {
        window.SetText(text);
        window.ShowWindow(SW_SHOW);
    }
    m_dOxygenOffset = 0;
    double sum = 0;
    int count = 0;
    const ULONGLONG start = GetTickCount64();
    // At least one reading, however the time passes; without a sensor there is nothing to wait for.
    if (m_pMeasSystem)
        do {
            double oxygen = 0, temperature = 0, humidity = 0;
            if (ReadSensor(oxygen, temperature, humidity)) {
                sum += theApp().m_dStabilO2Coef * oxygen - kAirO2;
                ++count;
            }
        } while (GetTickCount64() - start < ULONGLONG(kZeroReadingSeconds) * 1000);
    m_dOxygenOffset = sum / (count > 0 ? count : 1);
    if (window.GetSafeHwnd())
        window.ShowWindow(SW_HIDE);
    return TRUE;
}

void CDocStabilO2AirTest::SetOxygenDose(double seconds)
{
    m_pDoser->SetOxygenDose(seconds, CStabilDoser::Now());
}

void CDocStabilO2AirTest::SetAirDose(double seconds)
{
    m_pDoser->SetAirDose(seconds, CStabilDoser::Now());
}

void CDocStabilO2AirTest::CloseAllValves()
{
    m_pDoser->CloseAll();
}

BOOL CDocStabilO2AirTest::AnyValveOpen() const
{
    return m_pDoser->AnyOpen();
}

CStabilDosing CDocStabilO2AirTest::Dosing() const
{
    const CVamberApp& app = theApp();
    CStabilDosing::Settings settings;
    settings.setO2 = app.m_dStabilO2Concentration;
    settings.supplyO2 = app.m_dStabilO2GasConcentration;
    settings.airFlow = app.m_dStabilAirFlow;
    settings.oxygenFlow = app.m_dStabilO2Flow;
    settings.prepareVolume = app.m_dStabilPrepareVolume;
    return CStabilDosing(settings);
}

void CDocStabilO2AirTest::Dose(double a, double volume)
{
    const CStabilDosing dosing = Dosing();
    const double air = dosing.AirTime(a, volume);
    SetOxygenDose(dosing.OxygenTime(a, volume, air));
    SetAirDose(air);
}

double CDocStabilO2AirTest::AddToList(std::deque<double>& list, double value)
{
    std::lock_guard guard(m_listLock);
    list.push_back(value);
    if (list.size() > kRunningValues)
        list.pop_front();
    return std::accumulate(list.begin(), list.end(), 0.0) / double(list.size());
}

// ------------------------------------------------------------------------------------------ Thread

void CDocStabilO2AirTest::StabilStep()
{
    if (!m_pDoser->Pass(CStabilDoser::Now()) && !m_bLostTold.exchange(true))
        PostToDocument(ID_DOC_STABIL_DEVICE_LOST);
    switch (m_nState) {
    case ST_OXYGEN_FILLING:
        FillStep();
        break;
    case ST_AIR_FILLING:
        AirPrepareStep();
        break;
    default:
        break;
    }
}

void CDocStabilO2AirTest::OnDeviceLost()
{
    MsgBox(IDS_STABILISATION_COMM_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

// ------------------------------------------------------------------------------------ Preparation

BOOL CDocStabilO2AirTest::RunTimedProgress(const CString& text, int seconds)
{
    CDlgTimedProgress dialog(theApp().m_pMainWnd);
    dialog.SetText(text);
    dialog.SetDuration(seconds * 1000);
    return dialog.DoModal() != IDCANCEL;
}

BOOL CDocStabilO2AirTest::PrepareOxygenMixture()
{
    if (MsgBox(IDS_STABIL_DISCONNECT_BAG, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    ZeroOxygenSensor();
    if (MsgBox(IDS_STABIL_CONNECT_BAG, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    m_nFillStep = 0;
    const int seconds = Dosing().FillingSeconds();
    m_nState = ST_OXYGEN_FILLING;
    CString text;
    text.Format(IDS_STABIL_PREPARING, seconds / 60, seconds % 60);
    // A cancel leaves the closing of the lines to the start, once the thread has ended.
    return RunTimedProgress(text, seconds);
}

void CDocStabilO2AirTest::FillStep()
{
    const CVamberApp& app = theApp();
    const double half = app.m_dStabilPrepareVolume * 0.5;
    if (m_nFillStep == 0) {
        Dose(1.0, half);
        ++m_nFillStep;
        return;
    }
    if (AnyValveOpen())
        return;
    // The bag measured after each half: the second half corrects what the first gave.
    if (m_nFillStep < 3) {
        ReadCurrentValues();
        const double a = AddToList(m_ratios, 2.0 - m_dOxygen / app.m_dStabilO2Concentration);
        if (m_nFillStep < 2)
            Dose(a, half);
        ++m_nFillStep;
    }
    if (m_nFillStep >= 3 && !AnyValveOpen()) {
        m_nState = ST_OXYGEN_PREPARED;
        m_bPrepared = 1;
    }
}

BOOL CDocStabilO2AirTest::PrepareAirMixture()
{
    const CVamberApp& app = theApp();
    if (MsgBox(IDS_STABIL_CONNECT_BAG, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    m_pDoser->SetHeater(true);
    const int heaterSeconds = app.m_nHeaterPrepareTime;
    CString text;
    text.Format(IDS_STABIL_HEATER_PREPARE, heaterSeconds);
    if (!RunTimedProgress(text, heaterSeconds))
        return FALSE; // the start switches the heater off with every line
    m_dOxygenOffset = 0;
    const double airTime = app.m_dStabilPrepareVolume / (app.m_dStabilAirFlow / 60);
    // The dose before the state: a pass between the two would find no line open and call the
    // bag prepared.
    SetAirDose(airTime);
    m_nState = ST_AIR_FILLING;
    const int seconds = int(airTime);
    text.Format(IDS_STABIL_PREPARING_AIR, seconds / 60, seconds % 60);
    return RunTimedProgress(text, seconds);
}

void CDocStabilO2AirTest::AirPrepareStep()
{
    const ULONGLONG now = GetTickCount64();
    if (m_ullLastClimateRead == 0 || now - m_ullLastClimateRead >= kClimateReadMs) {
        m_ullLastClimateRead = now;
        ReadCurrentValues();
        ClimateControl();
    }
    if (!AnyValveOpen()) {
        m_nState = ST_AIR_PREPARED;
        m_bPrepared = 1;
    }
}

// ------------------------------------------------------------------------------------ Start, stop

void CDocStabilO2AirTest::StartMeasurement()
{
    CVamberApp& app = theApp();
    m_dAccumulatedVolume = 0;
    m_dBreathVolume = 0;
    m_nTestDoses = 0;
    if (!OpenDevices()) {
        // A control port that failed has been told already.
        if (app.m_nStabilCtrlPort == 0 || m_pControlPort->IsOpen())
            MsgBox(IDS_STABILISATION_COMM_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_bLostTold = false;
    m_bRunning = 1;
    if (!m_stabilThread.Start()) {
        MsgBox(IDS_AUXILIARY_THREAD_ERROR, MB_OK | MB_ICONEXCLAMATION);
        m_bRunning = 0;
        CloseAllValves();
        return;
    }
    if (!m_bPrepared) {
        const BOOL prepared = app.m_nStabilMethod == METHOD_OXYGEN ? PrepareOxygenMixture() : PrepareAirMixture();
        if (!prepared) {
            // The thread first: a pass after the closing would take a bag left half filled for a
            // prepared one.
            m_bRunning = 0;
            m_stabilThread.Stop();
            m_nState = ST_IDLE;
            m_bPrepared = 0;
            CloseAllValves();
            return;
        }
    }
    m_bAcquisitionPrepared = false;
    CDocBigTorviTest::StartMeasurement();
    // Whatever stopped the base start before the acquisition was prepared (the phase control, the
    // zeroing), the test does not run: the thread ends and every line is closed.
    if (!m_bAcquisitionPrepared) {
        m_bRunning = 0;
        m_stabilThread.Stop();
        CloseAllValves();
    }
}

void CDocStabilO2AirTest::PrepareAcquisition()
{
    CDocBigTorviTest::PrepareAcquisition();
    m_bAcquisitionPrepared = true;
}

// -------------------------------------------------------------------------------------- Per packet

void CDocStabilO2AirTest::ReadDeviceStatus()
{
    m_pErgospirometer->GetStatus(m_deviceStatus);
    LONG& deficit = m_deviceStatus[CErgospirometer::STATUS_O2_DEFICIT];
    double value = deficit;
    // The unit measures the drop of O2 from room air; the patient breathes the bag's oxygen.
    if (theApp().m_nStabilMethod == METHOD_OXYGEN)
        value += (m_dOxygen - kAirO2) / CSample::GasStep;
    deficit = value < kLeastO2Deficit ? 0 : LONG(std::lround(value));
}

void CDocStabilO2AirTest::RebuildSampleArrays()
{
    m_sample.SetMeasured(CSample::InspiredO2, m_dOxygen);
    m_sample.SetMeasured(CSample::InspiredTemperature, m_dTemperature);
    m_sample.SetMeasured(CSample::InspiredHumidity, m_dHumidity);
}

void CDocStabilO2AirTest::OnPacket()
{
    CDocBigTorviTest::OnPacket();
    // The full breath map has scaled an accepted breath's expired volume by then.
    if (m_bNewBreath)
        m_dBreathVolume = m_sample.GetVolume();
}

BOOL CDocStabilO2AirTest::ReadDevicePacket()
{
    if (!CDocBigTorviTest::ReadDevicePacket())
        return FALSE;
    const CVamberApp& app = theApp();
    ReadCurrentValues();
    const bool oxygen = app.m_nStabilMethod == METHOD_OXYGEN;
    if (!oxygen)
        m_dOxygen = 21.0;
    m_dAccumulatedVolume = m_dAccumulatedVolume + m_dBreathVolume * app.m_dStabilTVMultiplier;
    m_dBreathVolume = 0;
    if (oxygen)
        OxygenStep();
    else
        AirStep();
    return TRUE;
}

bool CDocStabilO2AirTest::IsRedoseDue() const
{
    // 40 % of the bag breathed since the last dose.
    return m_bControl && m_dAccumulatedVolume >= kRedoseShare * theApp().m_dStabilPrepareVolume && !AnyValveOpen();
}

void CDocStabilO2AirTest::OxygenStep()
{
    const double oxygen = m_dOxygen;
    // Without a reading yet there is no ratio: set / 0 would dose without bound.
    if (oxygen <= 0)
        return;
    const double a = AddToList(m_ratios, theApp().m_dStabilO2Concentration / oxygen);
    if (!IsRedoseDue())
        return;
    Dose(a, m_dAccumulatedVolume);
    m_dAccumulatedVolume = 0;
    ++m_nTestDoses;
}

void CDocStabilO2AirTest::AirStep()
{
    if (IsRedoseDue()) {
        SetAirDose(m_dAccumulatedVolume / (theApp().m_dStabilAirFlow / 60));
        m_dAccumulatedVolume = 0;
        ++m_nTestDoses;
    }
    ClimateControl();
}

void CDocStabilO2AirTest::ClimateControl()
{
    const CVamberApp& app = theApp();
    const double t = AddToList(m_temperatures, m_dTemperature);
    const double h = AddToList(m_humidities, m_dHumidity);
    const CStabilClimate::Lines lines{m_pDoser->AnyOpen(), m_pDoser->IsHeaterOn(), m_pDoser->IsDiverted()};
    const int actions = CStabilClimate::Control(t, h, app.m_dStabilAirTemperature, app.m_dStabilAirHumid, lines);
    if (actions & CStabilClimate::HEATER_ON)
        m_pDoser->SetHeater(true);
    if (actions & CStabilClimate::HEATER_OFF)
        m_pDoser->SetHeater(false);
    if (actions & CStabilClimate::DIVERT)
        m_pDoser->SetDiverted(true);
    if (actions & CStabilClimate::RESTORE)
        m_pDoser->SetDiverted(false);
}
