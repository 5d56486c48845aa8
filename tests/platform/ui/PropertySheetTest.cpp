/*
 * Drives property sheets without a user. Each test puts its steps in a lambda held by ModalAnswer,
 * which is called in place of the modal wait when DoModal runs, and works the controls through
 * DialogDriver. Its pages write every sheet callback into a log shared with the fixture, so a test
 * can check both which pages were reached and in what order. The later part checks that the data
 * exchange can put a page's own control object in the place of the control built from the
 * template.
 */
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "resources/resource.h"

#include "ui/DataExchange.h"
#include "ui/PropertyPage.h"
#include "ui/PropertySheet.h"
#include "ui/SpinButtonCtrl.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A page with one validated number; it logs the sheet's calls.
class NumberPage : public CPropertyPage {
public:
    NumberPage(UINT templateId, int id, int low, int high, std::vector<std::string>& log, const char* name)
        : CPropertyPage(templateId), m_id(id), m_low(low), m_high(high), m_log(log), m_name(name)
    {
    }
    int value = 0;

protected:
    // Runs in both directions: it fills the control from value, or reads the control into value
    // and then checks the range. The check comes straight after its own exchange, because a
    // refusal puts the focus on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, m_id, value);
        DDV_MinMaxInt(pDX, value, m_low, m_high);
    }
    BOOL OnInitDialog() override
    {
        // Logged before the base call and only when the page's window is made, so a missing "init"
        // entry means the page was never shown.
        m_log.push_back(m_name + " init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnApply() override
    {
        m_log.push_back(m_name + " apply");
        return CPropertyPage::OnApply();
    }
    // Only logs. There is nothing to roll back, since text typed but not yet exchanged has not
    // reached value.
    void OnReset() override { m_log.push_back(m_name + " reset"); }

private:
    int m_id, m_low, m_high;
    // Held by reference, so the vector must outlive the page.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Installs an answer for modal dialogs while it lives and puts the previous one back afterwards.
// Objects nested in one scope unwind in reverse order, so each restores what it found.
class ModalAnswer {
public:
    // The cast is unchecked: a dialog run modally while this object lives must be a
    // CPropertySheet.
    explicit ModalAnswer(std::function<INT_PTR(CPropertySheet&)> answer)
        : m_previous(UiHooks::SetModalDialogHandler([answer](CDialog& d) { return answer(static_cast<CPropertySheet&>(d)); }))
    {
    }
    ~ModalAnswer() { UiHooks::SetModalDialogHandler(m_previous); }

private:
    UiHooks::ModalDialogHandler m_previous;
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    // Declared before the pages, because they take a reference to it when they are constructed.
    std::vector<std::string> log;
    NumberPage patient{IDD_PAGE_PATIENT, IDC_HEIGHT, 50, 250, log, "patient"};
    NumberPage device{IDD_PAGE_DEVICE, IDC_PORT, 1, 100, log, "device"};
};

TEST_F(PropertySheetTest, LeavingAPageValidatesItAndOkAppliesTheShownPages)
{
    // The values are set before DoModal, since the page's first exchange copies them into its
    // controls.
    patient.value = 170;
    device.value = 3;
    CPropertySheet sheet("Configuration");
    sheet.AddPage(&patient);
    sheet.AddPage(&device);
    MessageBoxRecorder boxes;
    ModalAnswer answer([&](CPropertySheet& s) {
        EXPECT_EQ(s.GetActivePage(), &patient);
        EXPECT_EQ(device.GetSafeHwnd(), nullptr) << "a page is made when first shown";
        DialogDriver page(patient);
        EXPECT_EQ(page.Text(IDC_HEIGHT), "170");
        // 300 is above the limit of 250, so leaving the page fails: the index stays 0, the message
        // names the range and the focus returns to the field.
        page.SetText(IDC_HEIGHT, "300");
        EXPECT_FALSE(s.SetActivePage(1));
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(boxes.LastText(), "Please enter an integer between 50 and 250.");
        EXPECT_TRUE(page.HasFocus(IDC_HEIGHT));
        page.SetText(IDC_HEIGHT, "180");
        EXPECT_TRUE(s.SetActivePage(&device));
        DialogDriver(device).SetText(IDC_PORT, "7");
        DialogDriver(s).PressOk();
        // With -2 the result comes from the button pressed, here IDOK, and not from the lambda.
        return INT_PTR(-2);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(patient.value, 180);
    EXPECT_EQ(device.value, 7);
    // Both pages were shown, so both apply, in page order and after both inits.
    EXPECT_EQ(log, (std::vector<std::string>{"patient init", "device init", "patient apply", "device apply"}));
    EXPECT_EQ(patient.GetSafeHwnd(), nullptr) << "the pages' windows go with the sheet";
}

TEST_F(PropertySheetTest, OkIsRefusedWhileTheShownPageIsInvalid)
{
    CPropertySheet sheet("Configuration");
    sheet.AddPage(&patient);
    MessageBoxRecorder boxes;
    ModalAnswer answer([&](CPropertySheet& s) {
        DialogDriver(patient).SetText(IDC_HEIGHT, "20");
        // TRUE tells that the button could be pressed, not that the sheet closed: 20 is below 50,
        // so the sheet stays open and no page applies.
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(log, std::vector<std::string>{"patient init"}) << "no page applied";
        DialogDriver(patient).SetText(IDC_HEIGHT, "60");
        s.PressButton(PSBTN_OK);
        return INT_PTR(-2);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(patient.value, 60);
}

TEST_F(PropertySheetTest, CancelResetsOnlyThePagesThatWereShownAndKeepsTheValues)
{
    patient.value = 100;
    device.value = 5;
    // The last argument is the index of the page shown first, so the patient page never gets a
    // window.
    CPropertySheet sheet("Configuration", nullptr, 1);
    sheet.AddPage(&patient);
    sheet.AddPage(&device);
    ModalAnswer answer([&](CPropertySheet& s) {
        EXPECT_EQ(s.GetActivePage(), &device);
        DialogDriver(device).SetText(IDC_PORT, "9");
        EXPECT_TRUE(DialogDriver(device).IsVisible(IDC_PORT));
        EXPECT_FALSE(DialogDriver(device).IsVisible(IDC_PORT_HIDDEN)) << "hidden in its template";
        DialogDriver(s).PressCancel();
        return INT_PTR(-2);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(device.value, 5);
    EXPECT_EQ(patient.value, 100);
    // The patient page logs neither init nor reset, as it was never shown.
    EXPECT_EQ(log, (std::vector<std::string>{"device init", "device reset"}));
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAModifiedPageAndAppliesWithoutClosing)
{
    CPropertySheet sheet("Configuration");
    sheet.AddPage(&patient);
    bool applyButtonAbsent = false;
    ModalAnswer answer([&](CPropertySheet& s) {
        EXPECT_FALSE(s.IsApplyEnabled());
        // A disabled button cannot be pressed, so this returns FALSE where the refused OK in the
        // test above returns TRUE.
        EXPECT_FALSE(s.PressButton(PSBTN_APPLYNOW));
        DialogDriver(patient).SetText(IDC_HEIGHT, "190");
        // The page has no handler for edits of its field, so the test marks it as modified itself.
        patient.SetModified();
        EXPECT_TRUE(s.IsApplyEnabled());
        EXPECT_TRUE(s.PressButton(PSBTN_APPLYNOW));
        EXPECT_NE(s.GetSafeHwnd(), nullptr);
        EXPECT_EQ(patient.value, 190);
        EXPECT_FALSE(s.IsApplyEnabled());
        EXPECT_FALSE(patient.IsModified());
        DialogDriver(s).PressCancel();
        return INT_PTR(-2);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Cancel after Apply still resets the page, though the value already applied stays.
    EXPECT_EQ(log, (std::vector<std::string>{"patient init", "patient apply", "patient reset"}));

    CPropertySheet noApply("Configuration");
    // Set before DoModal, because the buttons are made together with the sheet's window.
    noApply.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    noApply.AddPage(&device);
    ModalAnswer second([&](CPropertySheet& s) {
        // Finding OK as well shows that the buttons exist, so a missing Apply is not just a sheet
        // without buttons.
        applyButtonAbsent = s.GetDlgItem(int(ID_APPLY_NOW)) == nullptr && s.GetDlgItem(IDOK) != nullptr;
        return INT_PTR(IDCANCEL);
    });
    noApply.DoModal();
    EXPECT_TRUE(applyButtonAbsent);
}

// A page whose spin is the page's own control object, attached by the data exchange.
class SpinPage : public CPropertyPage {
public:
    SpinPage() : CPropertyPage(IDD_PAGE_PATIENT) {}
    CSpinButtonCtrl spin;
    HWND templateSpin = nullptr;
    std::vector<CWnd*> childrenBefore;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_HEIGHT_SPIN, spin); }
    // The template's control and the child list are noted before the base call, because that call
    // runs the exchange that attaches spin. The range and position can be set only after it, when
    // spin has a window.
    BOOL OnInitDialog() override
    {
        templateSpin = GetDlgItem(IDC_HEIGHT_SPIN)->GetSafeHwnd();
        childrenBefore = GetChildren();
        CPropertyPage::OnInitDialog();
        spin.SetRange32(50, 250);
        spin.SetPos32(175);
        return TRUE;
    }
};

TEST_F(PropertySheetTest, DataExchangeAttachesAControlMemberToTheTemplatesControl)
{
    SpinPage page;
    CPropertySheet sheet("Configuration");
    sheet.AddPage(&page);
    ModalAnswer answer([&](CPropertySheet&) {
        CWnd* item = page.GetDlgItem(IDC_HEIGHT_SPIN);
        EXPECT_EQ(item, &page.spin);
        EXPECT_EQ(page.spin.GetSafeHwnd(), page.templateSpin) << "the handle stays";
        // Same place among the siblings (the tab order): only the object changed.
        std::vector<CWnd*> after = page.GetChildren();
        // Guards the indexes 0 to 2 used below.
        if (after.size() != page.childrenBefore.size() || after.size() < 3) {
            ADD_FAILURE() << "the page's controls changed";
            return INT_PTR(IDCANCEL);
        }
        EXPECT_EQ(after[1], &page.spin);
        EXPECT_EQ(after[0], page.childrenBefore[0]);
        EXPECT_EQ(after[2], page.childrenBefore[2]);
        // The member works on the window: its buddy (found again by UDS_AUTOBUDDY) shows the position.
        EXPECT_EQ(DialogDriver(page).Text(IDC_HEIGHT), "175");
        // One step from the starting position 175 gives 176 in the buddy field.
        page.spin.Step(1);
        EXPECT_EQ(DialogDriver(page).Text(IDC_HEIGHT), "176");
        return INT_PTR(IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(page.spin.GetSafeHwnd(), nullptr) << "the member lets go of the window when it goes";
}

} // namespace
