// What the parameter records show the user: the parameter choice dialog and the message of a
// verbose ".prm" write that fails.
#include "shared/parameters/TolmarApp.h"

#include "../../../resources/Tolmar/resource.h"
#include "controls/ConfigureDlg.h"
#include "parameters/SingleParamMap.h"
#include "parameters/TestIds.h"
#include "parameters/TestTemplate.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"

namespace {

class ParamDialogsTest : public TolmarAppTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the Qt application is added because the dialogs and message
        // boxes need one.
        TolmarAppTest::SetUp();
        EnsureQtApplication();
    }
};

TEST_F(ParamDialogsTest, TheChoiceDialogOffersDragSortAndResetAndAppliesAConfirmedChange)
{
    CTestTemplate* spiro = Start(1).Get(TID_SPIRO);
    ASSERT_NE(spiro, nullptr);
    CString title;
    // The handler is called in place of the modal loop, so the test can inspect the dialog and
    // press OK while ConfigureParams is still running. The earlier handler is kept and put back
    // afterwards.
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
        auto& configure = dynamic_cast<CConfigureDlg&>(dialog);
        DialogDriver driver(dialog);
        dialog.GetWindowText(title);
        EXPECT_TRUE(driver.IsVisible(IDC_CONFIG_SORT));
        EXPECT_TRUE(driver.IsVisible(IDC_CONFIG_RESET));
        EXPECT_EQ(configure.List().GetCount(), 11); // ten parameters and the sentinel
        configure.List().SetItemData(0, 0);         // VC off
        driver.PressOk();
        // This result must not override the OK just pressed: ConfigureParams is still expected to
        // return 1.
        return IDCANCEL;
    });
    EXPECT_EQ(spiro->ConfigureParams(), 1);
    UiHooks::SetModalDialogHandler(std::move(previous));
    EXPECT_EQ(title, CString("Configure parameters"));
    // Ten parameters less VC leave nine, and index 1 is now the first active one.
    EXPECT_EQ(spiro->GetActiveParamCount(), 9);
    EXPECT_EQ(spiro->GetActiveParamIndex(0), 1);
}

TEST_F(ParamDialogsTest, OnlyAVerboseMapReportsAFailedWrite)
{
    Start(1);
    MessageBoxRecorder boxes;
    CSingleParamMap map;
    // The folder "missing" does not exist, so the write cannot create its file.
    const CString path = (m_dir.path() + "/missing/test.prm").c_str();
    EXPECT_FALSE(map.Write(path));
    EXPECT_TRUE(boxes.Boxes().empty());
    map.SetVerbose(1);
    EXPECT_FALSE(map.Write(path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText(), CString("Can't save parameters! File access denied!"));
    // The map is still verbose, but a successful write adds no box and the count stays at 1.
    EXPECT_TRUE(map.Write((m_dir.path() + "/test.prm").c_str()));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
