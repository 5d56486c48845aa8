// CDocCOTest: cardiac output by CO2 rebreathing. A big-ergometer exercise test during which the
// rebreathing bag is filled with a CO2 mixture through the CO2 valve (33012) and the patient
// rebreathes from it one or more times (33011); each rebreathing phase is kept in the full breath
// map as a pair of breath indices. When the test stops the user chooses one phase, and the
// cardiac-output values are computed from the stable breaths before it and the end of it.
//
// Threads: a worker of the document steps the procedure about every 100 ms under the
// "THREAD_PROGRESS" turn: it switches the outputs for the filling, runs the filling dialog on the
// interface thread, and ends a rebreathing phase at a CO2 plateau (or after too many breaths) by
// posting 33011 to this document, at most once per phase. It reads the breath map under the
// application's shared lock. The commands and the stop run on the interface thread.
#pragma once

#include "documents/DocBigTorviTest.h"
#include "measure/unit/AuxiliaryThread.h"

#include <atomic>
#include <memory>
#include <vector>

class CCOControlOutputs;
class CDlgGasConcentration;
class CFrameWnd;
class CMultiDocTemplate;
class CRect;

class CDocCOTest : public CDocBigTorviTest {
    DECLARE_DYNCREATE(CDocCOTest)
    DECLARE_MESSAGE_MAP()
public:
    // Procedure states.
    enum State {
        ST_IDLE = 0,
        ST_PREPARE = 2,     // gas-mixture preparation requested
        ST_FILLING = 3,
        ST_READY = 4,       // mixture prepared, or a rebreathing phase ended
        ST_REBREATHE = 5,   // rebreathing requested
        ST_REBREATHING = 6,
    };
    static constexpr DWORD kPassMs = 100;
    // The plateau test needs two earlier breaths of the phase besides the newest.
    static constexpr int kPlateauBreaths = 3;
    // Breaths at the end of a phase whose mean FCO2 the phase choice shows.
    static constexpr int kPhaseEndBreaths = 4;
    static constexpr int kReportRows = 31;
    // The moving window of the computation's rows: a breath alone.
    static constexpr int kOwnBreath = 1;

    CDocCOTest();
    ~CDocCOTest() override;

    // ---- Overrides ----------------------------------------------------------------------------
    // Reopening a test asks for the blood values again (the file does not keep them).
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnInitialFrameUpdate(CFrameWnd* pFrame) override;
    void OnFrameClose() override;
    void StartMeasurement() override;
    void PrepareAcquisition() override;
    BOOL StopAcquisition() override;
    // The exercise test's evaluation (oxygen debt, energy), then the cardiac output.
    void ComputeTestResults() override;
    // The values of the chosen rebreathing phase; nothing without one.
    void ComputeCardiacOutput();

    // ---- Outputs --------------------------------------------------------------------------------
    void OpenCO2Valve();
    void CloseCO2Valve();
    void SwitchOnGasSensor();
    void SwitchOffGasSensor();
    void SwitchOffAll();
    int IsCO2ValveOn() const { return m_bCO2Valve; }
    int IsGasSensorOn() const { return m_bGasSensor; }
    // O2 and CO2 (%) of the newest packet, corrected by the gas calibration.
    void GetGasConcentrations(double& o2, double& co2);

    // ---- Procedure ------------------------------------------------------------------------------
    int GetState() const { return m_nState; }
    // One pass of the worker: the step of the current state.
    void COStep();
    int GetRebreathingStart() const { return m_nRBStart; }
    // Filling time (s) of the settings: the volume to prepare at the CO2 flow.
    static int GetFillingSeconds();
    // The newest breath lies within 'unevenness' % of the mean of the phase's earlier breaths.
    static bool IsPlateau(double mean, double last, int unevenness);
    // Mean FCO2 (%) of a phase's last breaths, at most kPhaseEndBreaths of them.
    double GetPhaseEndCO2(int first, int last) const;
    // Asks for T, pH and Hb (dialog 231) and gives them to the full breath map; FALSE on Cancel.
    BOOL AskBloodValues();

    // ---- Results --------------------------------------------------------------------------------
    const std::vector<double>& GetResults() const { return m_results; }
    const std::vector<double>& GetPredicted() const { return m_predicted; }

    // The report page in 'page' (report units, 100 to the inch): the values of the chosen phase
    // with their predictions and the percentage of each.
    void PrintCOReport(CDC* pDC, const CRect& page);
    // The report's page of this kind of test, in the body of the page.
    void PrintCardiacOutputPage(CDC* pDC, CPrintInfo* pInfo) override;

    CFrameWnd* GetCOFrame() const { return m_pCOFrame; }

protected:
    explicit CDocCOTest(const char* testKindKey);
    void OnTestStart() override;
    void OnPrepareGasMixture();
    void OnUpdatePrepareGasMixture(CCmdUI* pCmdUI);
    void OnRebreathingPhase();
    void OnUpdateRebreathingPhase(CCmdUI* pCmdUI);

private:
    void BeginFilling();
    void FillGasMixture();
    void BeginRebreathing();
    void CheckPlateau();
    // Posts the end of the phase to this document, once per phase.
    void RequestPhaseEnd();
    // Appends the open phase (rebreathing start .. newest breath) to the full breath map.
    void CloseOpenPhase();
    BOOL IsAcquisitionRunning() const;
    // The chart window of the rebreathing breaths, hidden until a phase begins.
    void CreateCOFrame();
    BOOL HasCOFrame() const;
    void DestroyCOFrame();
    // The last view that is not the CO chart.
    CView* GetMainView() const;
    void EnableViewFrames(bool chartsToo);
    // Checks both output lists of the settings and opens the outputs; FALSE (told) when not.
    BOOL OpenOutputs();
    void SwitchOutputs(const std::vector<int>& outputs, bool on);

    std::atomic<int> m_nState{ST_IDLE};
    std::atomic<int> m_bCO2Valve{0};
    std::atomic<int> m_bGasSensor{0};
    CFrameWnd* m_pCOFrame = nullptr;
    std::atomic<LONG> m_nRBStart{-1};
    LONG m_nRBEnd = -1;
    int m_nBreathsSeen = 0;         // worker only
    std::atomic<bool> m_bPhaseEndPosted{false};
    bool m_bPrepared = false;       // the base start reached the acquisition's preparation
    std::vector<double> m_results;
    std::vector<double> m_predicted;

    std::unique_ptr<CCOControlOutputs> m_pOutputs;
    std::vector<int> m_co2ValveOutputs;
    std::vector<int> m_gasSensorOutputs;
    CAuxiliaryThread m_coThread; // steps the procedure (COStep)
    CDlgGasConcentration* m_pFillingDialog = nullptr; // interface thread, while it runs
};
