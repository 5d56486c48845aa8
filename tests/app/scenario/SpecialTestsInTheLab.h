// The lab's special tests, the cardiac output by CO2 rebreathing and the test on a stabilised
// breathing mixture, as far as the program and the simulators take them: the relay box of the
// outputs and lines on COM4, the stabilisation sensor on COM5, the report printed to PDF and read
// back as text.
#pragma once

#include "DayInTheLab.h"

#include "shell/MainFrame.h"
#include "ui/PrintDialog.h"
#include "ui/ToolBar.h"

#include "RebreathingBreaths.h"
#include "RelayBoxDevice.h"
#include "StabilBag.h"
#include "StabilSensorDevice.h"

#include <array>

class SpecialTestsInTheLab : public DayInTheLab {
protected:
    static constexpr int kRelayBoxCom = 4, kStabilSensorCom = 5;

    void SetUp() override
    {
        DayInTheLab::SetUp();
        // These tests run at rest: the load comes from nowhere, so no phase programme is asked for.
        SetSetting("Settings", "LoadSource", 0);
    }

    // The program offers no command for a new cardiac-output or stabilisation test (their menu
    // commands stay disabled): the window is opened from the test's document template, as such a
    // command would. Everything after it goes through the menus, tool bars and dialogs.
    CVamberDoc* OpenNewTestWindow(int testKind)
    {
        CDocTemplate* tmpl = App().GetDocTemplate(testKind);
        if (!tmpl) {
            ADD_FAILURE() << "no template for test kind " << testKind;
            return nullptr;
        }
        tmpl->OpenDocumentFile(nullptr);
        UiPump::Pump();
        return ActiveTest();
    }
    // A button of the big-ergometer tool bar clicked; false (Why) when the bar is hidden or the
    // button grey.
    bool ClickBigToolButton(UINT command)
    {
        CToolBar& bar = Frame()->GetToolBar(IDR_TOOLBAR_BIG_ERGOMETER);
        if (!bar.IsWindowVisible())
            return Refuse("the big-ergometer tool bar is hidden");
        bar.OnUpdateCmdUI(Frame(), TRUE); // as the idle time does before a click
        const int index = bar.CommandToIndex(command);
        if (index < 0 || !bar.IsButtonEnabled(index))
            return Refuse("tool button " + std::to_string(command) + " is missing or grey");
        bar.PressButton(index);
        UiPump::Pump();
        return true;
    }
    const std::string& Why() const { return m_why; }

    // Options > Print Configuration: the report is only the given parts.
    void PrintOnly(std::initializer_list<int> parts)
    {
        ModalScript print;
        print.Then([&](CDialog&, DialogDriver& driver) {
            for (int part : {IDC_PRINT_PART_CHARTS, IDC_PRINT_PART_TABLE, IDC_PRINT_PART_STABILISATION,
                             IDC_PRINT_PART_EVENTS, IDC_PRINT_PART_CALORIMETRY, IDC_PRINT_PART_COMMENT,
                             IDC_PRINT_PART_AT_REPORT, IDC_PRINT_PART_EXTRA_CHARTS, IDC_PRINT_PART_CO})
                driver.SetCheck(part, std::find(parts.begin(), parts.end(), part) != parts.end());
            driver.PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Print Configuration..."})) << User().Why();
        EXPECT_TRUE(print.Done());
    }
    // File > Print into a PDF on drive C:; the report's text as pdftotext reads it, empty when the
    // file was not written (or pdftotext is missing: then the test is skipped by the caller).
    std::string PrintReport(const char* fileName)
    {
        const CString pdf = CString("C:\\") + fileName;
        auto previous = UiHooks::SetPrintDialogHandler([&pdf](CPrintDialog& dialog) {
            dialog.m_pd.Flags |= PD_PRINTTOFILE;
            dialog.m_outputFile = pdf;
            return TRUE;
        });
        const bool chosen = User().Choose({"File", "Print..."});
        UiHooks::SetPrintDialogHandler(previous);
        EXPECT_TRUE(chosen) << User().Why();
        UiPump::Pump();
        const std::string path = HostPath(pdf);
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << path << " not written; the user was told:" << BoxTexts().GetString();
            return {};
        }
        std::filesystem::copy_file(path, std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + fileName,
                                   std::filesystem::copy_options::overwrite_existing);
        return PdfText(path);
    }
    static bool HasPdfText() { return access("/usr/bin/pdftotext", X_OK) == 0; }
    // The text of every page of a PDF, in reading order.
    static std::string PdfText(const std::string& path)
    {
        const std::string out = path + ".txt";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/bin/pdftotext", "pdftotext", "-layout", path.c_str(), out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::string();
        return ReadHostFile(out);
    }

private:
    bool Refuse(const std::string& why)
    {
        m_why = why;
        return false;
    }
    std::string m_why;
};
