// The day's steps beyond the shared ones: the volume and gas calibrations made through
// Tools > Calibration against a measuring unit whose first calibration of each kind reads far off
// (the program refuses it) and the next one true (the program takes it); the blood-pressure
// monitor set up on a port of its own and read every phase; the views of a running test.
#pragma once

#include "DayInTheLab.h"

#include "documents/DocCalib.h"
#include "measure/rows/Marker.h"
#include "measure/rows/TestData.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgCalibrationBase.h"

#include "views/dialogs/ShowParamsDlg.h"
#include "views/ViewChart.h"
#include "ui/ListBox.h"

#include "BloodPressureDevice.h"
#include "PumpStrokes.h"

#include <QListWidget>
#include <QTest>

#include <cmath>

class FullDayInTheLab : public DayInTheLab {
protected:
    static constexpr int kMonitorCom = 4;

    // The unit of the day: breathing the generated test once zeroed, its first gas calibration and
    // its first run on the calibration pump reading half again too high.
    static std::unique_ptr<CMeasuringUnitDevice> CalibratingUnit()
    {
        CMeasuringUnitDevice::Options options;
        options.calibrationPeriodMs = 10;
        options.calibrationFrames = 40;
        options.offCalibrations = 1;
        options.offGain = 1.5;
        return FastMeasuringUnit(40, options);
    }
    static CMeasuringUnitDevice& Unit(CSimHost& host) { return static_cast<CMeasuringUnitDevice&>(host.Device()); }

    // Tools > Calibration > Volume... with a 3-litre pump on the flow sensor: the first run is
    // refused, the second saved. The coefficient, its date and the unit's copy are checked.
    void CalibrateVolume(CMeasuringUnitDevice& unit)
    {
        CPumpStrokes::Options pump;
        pump.litres = 3.0;
        unit.ConnectPump(std::make_shared<CPumpStrokes>(pump));
        const COleDateTime before = COleDateTime::GetCurrentTime();
        CDlgCalibrationBase* dialog =
            OpenCalibration({"Tools", "Calibration", "Volume..."}, IDS_CALIB_ENTER_PARAMETERS,
                            {{IDC_VOLUME_COUNT, "10"}, {IDC_VOLUME_UNEVENNESS, "3"}, {IDC_VOLUME_PUMP, "3"}});
        ASSERT_NE(dialog, nullptr);
        DialogDriver driver(*dialog);
        // Each run asks to get the zero points ready (answered Yes) and zeroes the sensor.
        const auto zeroing = [this] { return WaitOut(IDD_ZEROING, App().m_nZeroSpiroTime); };

        // The first run reads every stroke near 4.5 l: the coefficient of about 2/3 is shown and
        // refused.
        EXPECT_EQ(RunCalibration(*dialog, {zeroing()}), Loaded(IDS_CALIB_FAILED));
        const CString refused = driver.Text(IDC_VOLUME_COEF);
        EXPECT_EQ(refused.Left(4), "Ex  ");
        EXPECT_NEAR(std::atof(refused.Mid(4).GetString()), 1 / 1.5, 0.002) << refused.GetString();
        EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
        EXPECT_TRUE(driver.IsEnabled(IDOK)) << "another run may start at once";

        // The second reads the pump true, within a count of the sensor.
        EXPECT_EQ(RunCalibration(*dialog, {zeroing()}), Loaded(IDS_CALIB_CORRECT));
        EXPECT_TRUE(driver.IsEnabled(IDC_CALIB_SAVE));
        EXPECT_EQ(driver.Text(IDC_VOLUME_STROKES), "10");
        PictureDialog(*dialog, "lab-day-volume-calibration");
        SaveCalibration(*dialog, unit, UNIT_CMD_VOLUME_COEFFICIENT);
        EXPECT_NEAR(App().m_dVolumeCoefEx, 1.0, 1.0 / (3 * 102.4));
        EXPECT_EQ(driver.Text(IDC_VOLUME_COEF), Number4("Ex  ", App().m_dVolumeCoefEx));
        EXPECT_GE(App().m_dateCalibSpiro, before - COleDateTimeSpan(0, 0, 0, 1));
        CloseCalibration(*dialog);
        unit.ConnectPump(nullptr);
    }

    // Tools > Calibration > Gases... with a cylinder of 16 % O2 and 4 % CO2: the first run, of an
    // analyser not yet warm, is refused; the second saved.
    void CalibrateGases(CMeasuringUnitDevice& unit)
    {
        const COleDateTime before = COleDateTime::GetCurrentTime();
        CDlgCalibrationBase* dialog = OpenCalibration({"Tools", "Calibration", "Gases..."}, IDS_GAS_CALIB_ENTER_PARAMETERS,
                                                      {{IDC_GAS_O2_MODEL, "16.00"}, {IDC_GAS_CO2_MODEL, "4.00"}});
        ASSERT_NE(dialog, nullptr);
        DialogDriver driver(*dialog);

        // The coefficients of 2/3 are outside 0.8..1.2: not kept, not shown, not to be saved.
        const size_t boxes = m_boxes.Boxes().size();
        EXPECT_EQ(RunCalibration(*dialog, {}), Loaded(IDS_CALIB_FAILED));
        EXPECT_EQ(driver.Text(IDC_GAS_O2_COEF), "");
        EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
        // The technician was told to read the air, then the cylinder.
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 2) << BoxTexts().GetString();
        EXPECT_EQ(m_boxes.Boxes()[boxes].text, Loaded(IDS_CALIB_READING_AIR));
        EXPECT_EQ(m_boxes.Boxes()[boxes + 1].text, Loaded(IDS_CALIB_READING_MODEL_GAS));
        EXPECT_TRUE(driver.IsEnabled(IDOK)) << "another run may start at once";

        EXPECT_EQ(RunCalibration(*dialog, {}), Loaded(IDS_CALIB_CORRECT));
        EXPECT_TRUE(driver.IsEnabled(IDC_CALIB_SAVE));
        PictureDialog(*dialog, "lab-day-gas-calibration");
        SaveCalibration(*dialog, unit, UNIT_CMD_GAS_COEFFICIENTS);
        // Within a count of the O2 deficit (98 counts) and of the CO2 (80 counts).
        EXPECT_NEAR(App().m_dGasO2Coef, 1.0, 1.0 / 98);
        EXPECT_NEAR(App().m_dGasCO2Coef, 1.0, 1.0 / 80);
        EXPECT_EQ(driver.Text(IDC_GAS_O2_COEF), Number4("", App().m_dGasO2Coef));
        EXPECT_EQ(driver.Text(IDC_GAS_CO2_COEF), Number4("", App().m_dGasCO2Coef));
        EXPECT_DOUBLE_EQ(App().m_dGasO2Model, 16.0);
        EXPECT_DOUBLE_EQ(App().m_dGasCO2Model, 4.0);
        EXPECT_GE(App().m_dateCalibGas, before - COleDateTimeSpan(0, 0, 0, 1));
        CloseCalibration(*dialog);
    }

    // Options > Hardware Configurations: the blood-pressure monitor on its port, read once in every
    // phase of the programme.
    void SetUpBloodPressureMonitor()
    {
        ModalScript sheet;
        sheet.Then([&](CDialog& dialog, DialogDriver&) {
            auto& device = static_cast<CDeviceConfigurationSheet&>(dialog);
            ASSERT_TRUE(device.SetActivePage(1));
            DialogDriver(device.m_communication).SetText(IDC_COMM_BP_PORT, std::to_string(kMonitorCom).c_str());
            ASSERT_TRUE(device.SetActivePage(2));
            DialogDriver general(device.m_main);
            general.SetCheck(IDC_MAIN_READ_BP, true);
            EXPECT_TRUE(general.IsEnabled(IDC_MAIN_BP_EVERY_PHASE));
            general.SetCheck(IDC_MAIN_BP_EVERY_PHASE, true);
            EXPECT_FALSE(general.IsEnabled(IDC_MAIN_BP_MINUTES)) << "no interval when every phase is read";
            DialogDriver(dialog).PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Hardware Configurations..."})) << User().Why();
        EXPECT_TRUE(sheet.Done());
        EXPECT_EQ(App().m_nBPDevicePort, kMonitorCom);
        EXPECT_TRUE(App().m_nReadBloodPress);
        EXPECT_TRUE(App().m_nReadBPEveryPhase);
    }
    // The first chart of the active test's window, null without one.
    CViewChart* Chart()
    {
        CVamberDoc* doc = ActiveTest();
        if (!doc)
            return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (auto* chart = dynamic_cast<CViewChart*>(doc->GetNextView(pos)))
                return chart;
        return nullptr;
    }
    // View > Parameters in Table...: the 'names' ticked (each by a click on its box) besides the
    // columns shown.
    void ShowInTable(std::vector<const char*> names)
    {
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            CCheckDragListBox& list = static_cast<CShowParamsDlg&>(dialog).m_list;
            auto* area = qobject_cast<QListWidget*>(list.GetWidget())->viewport();
            for (const char* name : names)
                for (int item = 0; item < list.GetCount(); ++item) {
                    CString text;
                    list.GetText(item, text);
                    if (text != name || list.GetItemData(item) == 1)
                        continue;
                    list.SetTopIndex(item);
                    CRect r;
                    list.GetItemRect(item, &r);
                    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(r.left + r.Height() / 2, r.CenterPoint().y));
                    EXPECT_EQ(list.GetItemData(item), 1u) << name;
                }
            driver.PressOk();
        });
        ASSERT_TRUE(User().Choose({"View", "Parameters in Table..."})) << User().Why();
        EXPECT_TRUE(script.Done());
        for (const char* name : names)
            EXPECT_GE(Column(name), 0) << name << " is not shown";
    }
    // The column of the results table headed 'name', -1 without one.
    long Column(const char* name)
    {
        for (long column = 0; column < 60; ++column)
            if (User().Cell(0, column) == name)
                return column;
        return -1;
    }

    // The calibration 'menu' opens, its dialog up asking with 'prompt', the 'fields' typed in; null,
    // after a failure, without one.
    CDlgCalibrationBase* OpenCalibration(const LabUser::Path& menu, UINT prompt,
                                         const std::vector<std::pair<int, const char*>>& fields)
    {
        if (!User().Choose(menu)) {
            ADD_FAILURE() << User().Why();
            return nullptr;
        }
        CDocCalib* doc = OpenCalibrationDocument();
        if (!doc || !doc->GetCalibDialog() || !doc->GetCalibDialog()->IsWindowVisible()) {
            ADD_FAILURE() << "no calibration dialog: " << BoxTexts().GetString();
            return nullptr;
        }
        DialogDriver driver(*doc->GetCalibDialog());
        EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Loaded(prompt));
        for (const auto& [id, text] : fields)
            driver.SetText(id, text);
        return doc->GetCalibDialog();
    }
    // Save: the button goes grey, and the unit was sent the coefficients ('command').
    void SaveCalibration(CDlgCalibrationBase& dialog, CMeasuringUnitDevice& unit, std::uint8_t command)
    {
        DialogDriver driver(dialog);
        driver.Click(IDC_CALIB_SAVE);
        EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
        const std::vector<std::uint8_t> commands = unit.Commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << "the unit keeps them";
    }
    static CDocCalib* OpenCalibrationDocument()
    {
        POSITION pos = AfxGetDocManager()->GetFirstDocTemplatePosition();
        while (pos) {
            CDocTemplate* kind = AfxGetDocManager()->GetNextDocTemplate(pos);
            POSITION d = kind->GetFirstDocPosition();
            while (d)
                if (auto* doc = dynamic_cast<CDocCalib*>(kind->GetNextDoc(d)))
                    return doc;
        }
        return nullptr;
    }
    // Start pressed, the modal windows of the start answered by 'steps'; the status the dialog
    // shows once the run has ended.
    CString RunCalibration(CDlgCalibrationBase& dialog, std::vector<ModalScript::Step> steps)
    {
        ModalScript script;
        for (ModalScript::Step& step : steps)
            script.Then(std::move(step));
        DialogDriver driver(dialog);
        const CString failed = Loaded(IDS_CALIB_FAILED), correct = Loaded(IDS_CALIB_CORRECT);
        driver.Click(IDOK);
        const bool ended = UiPump::RunUntil([&] {
            const CString status = driver.Text(IDC_CALIB_STATUS);
            return (status == failed || status == correct) && driver.Text(IDOK) == "&Start";
        });
        EXPECT_TRUE(ended) << "status: " << driver.Text(IDC_CALIB_STATUS).GetString() << " | " << BoxTexts().GetString();
        EXPECT_TRUE(script.Done());
        return driver.Text(IDC_CALIB_STATUS);
    }
    // Close: the dialog and its calibration go; the main window's title is back.
    void CloseCalibration(CDlgCalibrationBase& dialog)
    {
        DialogDriver(dialog).Click(IDCANCEL);
        EXPECT_TRUE(UiPump::RunUntil([] { return OpenCalibrationDocument() == nullptr; }));
        EXPECT_EQ(OpenDocuments(), 0);
    }
    static void PictureDialog(CWnd& dialog, const char* name)
    {
        UiPump::Pump();
        const QImage shot = dialog.GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name + ".png"));
    }
    static CString Loaded(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }
    static CString Number4(const char* prefix, double value)
    {
        CString text;
        text.Format("%s%.4f", prefix, value);
        return text;
    }
};
