// The text export that the command line asks for ("vamber e TEST OUTPUT"): outside programs start
// the program with it and read the file it leaves.
#include "application/VamberApp.h"

#include "documents/TextExport.h"
#include "documents/VamberDoc.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"

#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include "../../resources/Vamber/resource.h"

#include <cstdio>

namespace {

// The columns of the configuration string in its order, whatever their check marks. A name that
// the catalogue does not know has no column; it is reported on the error output, where the program
// that asked for the export can see it.
void AddConfiguredColumns(CTextExport& text, const COnLineParamSet& params, const CString& config)
{
    for (const CString& name : CTextExport::ConfigNames(config)) {
        const int index = params.FindName(name);
        if (index < 0) {
            std::fprintf(stderr, "vamber: export: unknown parameter \"%s\" in ParamsConfigStr, no column\n",
                         name.ToUtf8().c_str());
            continue;
        }
        text.AddColumn(params, index);
    }
}

// The trailer: the phase programme, the calibrations and the ambient values the test was run with.
void WriteConditions(CTextExport& text, const CVamberDoc& doc)
{
    CString line;
    if (doc.m_pPhaseData && !doc.m_pPhaseData->GetProgramName().IsEmpty())
        text.WriteLine("PhasesProgramName:" + doc.m_pPhaseData->GetProgramName());
    double o2 = 0.0, co2 = 0.0, volume = 0.0;
    COleDateTime date;
    if (doc.m_pTestData->GetGasCalib(o2, co2, date)) {
        text.WriteLine("DateCalibGas:" + date.Format("%Y-%m-%d %H:%M:%S"));
        line.Format("CalibGasO2Coef:%.4f", o2);
        text.WriteLine(line);
        line.Format("CalibGasCO2Coef:%.4f", co2);
        text.WriteLine(line);
    }
    if (doc.m_pTestData->GetSpiroCalib(volume, date)) {
        text.WriteLine("DateCalibSpiro:" + date.Format("%Y-%m-%d %H:%M:%S"));
        line.Format("CalibSpiroCoef:%.4f", volume);
        text.WriteLine(line);
    }
    int temperature = 0, pressure = 0, humidity = 0;
    if (doc.m_pTestData->GetAmbient(temperature, pressure, humidity, date)) {
        line.Format("Temperature:%d", temperature);
        text.WriteLine(line);
        line.Format("Pressure:%d", pressure);
        text.WriteLine(line);
        line.Format("Humidity:%d", humidity);
        text.WriteLine(line);
    }
}

} // namespace

BOOL CVamberApp::WriteCommandLineExport(const CVamberDoc& doc, const CString& output)
{
    COnLineParamSet params;
    CTextExport text(CTextExport::Style::CommandLine);
    // Nothing arranged yet (a fresh installation): every parameter in catalogue order, the list
    // the table's parameter choice starts from.
    AddConfiguredColumns(text, params, m_strParamsConfig.IsEmpty() ? params.JoinNames() : m_strParamsConfig);
    text.WriteHeader();

    // Rows only with a results table in the test window, as the table's readers know them.
    if (text.GetColumnCount() > 0 && doc.GetTableGrid()) {
        // The clock time counts from the exported test's own start.
        const double start = GetTestTime(doc.m_pTestData);
        CSingleLock lock(&m_csShared, TRUE);
        for (int r = 0; r < doc.m_pFullBreathMap->GetSize(); ++r)
            text.WriteRow(*doc.m_pFullBreathMap->GetRecord(r), r + 1, start);
    }
    text.WriteLine("END DATA");
    WriteConditions(text, doc);

    if (!text.Save(output)) {
        MsgBox(IDS_EXPORT_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
