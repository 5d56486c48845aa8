#include "LabDay.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "devices/CommPortTable.h"
#include "ui/Dialog.h"

#include <filesystem>

void LabDay::SetUp()
{
    ShellTest::SetUp();
    // A program started for another test of the day works in that test's folder.
    if (const char* shared = std::getenv(kSharedFolder)) {
        Registry::Close();
        setenv("VAMBER_SETTINGS", (std::string(shared) + "/settings.db").c_str(), 1);
        setenv("VAMBER_DRIVE_C", (std::string(shared) + "/drive_c").c_str(), 1);
    }
    // A dialog that no step of the day expects fails the day instead of waiting for a person.
    m_unexpected = UiHooks::SetModalDialogHandler([](CDialog& dialog) -> INT_PTR {
        ADD_FAILURE() << "an unexpected dialog " << dialog.GetTemplateId();
        return IDCANCEL;
    });
    // The installation's own settings: the line time-out a loaded machine still meets, the safety copy of
    // a running test, the parameters shown and exported.
    SetSetting("Connection", "Timeout", 200);
    SetSetting("Connection", "StillnessLimit", 1000);
    SetSetting("Settings\\Advanced", "TestTempFile", 1);
    // The parameters of the table and the text export.
    SetSetting("Settings", "ParamsConfigStr", "Sn\n1\nTime\n1\nHR\n1\nVE\n1\nVO2\n1\nVCO2\n1");
    SetSetting("Settings", "ViewableParamsStr", std::string(80, '1').c_str());
}

void LabDay::TearDown()
{
    m_user.reset();
    ShellTest::TearDown();
    UiHooks::SetModalDialogHandler(std::move(m_unexpected));
    for (auto& device : m_devices)
        device->Stop();
    if (HasFailure()) {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path kept = std::filesystem::path(VAMBER_TEST_OUTPUT_DIR) / ("lab-day-" + name);
        std::filesystem::remove_all(kept);
        std::error_code ignored;
        std::filesystem::copy(m_dir.path(), kept, std::filesystem::copy_options::recursive, ignored);
        std::cerr << "the day's files are kept in " << kept << "\n";
    }
}

CSimHost& LabDay::Plug(int com, std::unique_ptr<ISimDevice> device)
{
    m_devices.push_back(std::make_unique<CSimHost>(std::move(device)));
    CSimHost& host = *m_devices.back();
    host.Start();
    // As vamber-sim users do: the port table of the settings store names the pseudo-terminal.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    const std::string name = "COM" + std::to_string(com);
    EXPECT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(host.SlavePath().c_str()),
                            DWORD(host.SlavePath().size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    return host;
}

LabUser& LabDay::StartProgram(std::vector<std::string> args)
{
    EXPECT_TRUE(Start(std::move(args)));
    m_user = std::make_unique<LabUser>(*Frame());
    return *m_user;
}

std::string LabDay::HostPath(const CString& windowsPath) const { return Paths::ToHost(windowsPath); }
