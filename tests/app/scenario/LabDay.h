// A day in the lab: the program started as its entry starts it (the real application object, main
// frame, documents and views, offscreen) on a settings store and drive C: of the test's own, with
// the devices of a laboratory simulated on pseudo-terminals that the store's port table maps to
// COM1..COM3. The test drives it through LabUser (menus, tool bars, the window's title and table)
// and the dialogs it opens (ModalScript, by control id). A failing test leaves its folder, settings
// store and test files included, as <build>/lab-day-<test> for a person to look at.
#pragma once

#include "../shell/ShellFixture.h"
#include "LabUser.h"

#include "SimHost.h"
#include "ui/UiHooks.h"

#include <memory>

class LabDay : public ShellTest {
protected:
    // The laboratory's ports.
    static constexpr int kUnitCom = 1, kErgometerCom = 2, kSensorCom = 3;
    // Names the folder (settings store, drive C:) of the test that started this one as a program.
    static constexpr const char* kSharedFolder = "VAMBER_LAB_DAY_FOLDER";

    void SetUp() override;
    void TearDown() override;

    // Starts the device on a new pseudo-terminal and maps COMn to it.
    CSimHost& Plug(int com, std::unique_ptr<ISimDevice> device);
    // The program started with the command line 'args'; the user at its main window.
    LabUser& StartProgram(std::vector<std::string> args = {});
    LabUser& User() { return *m_user; }

    // The host path of a file named as the program names it ("C:\...").
    std::string HostPath(const CString& windowsPath) const;

private:
    std::vector<std::unique_ptr<CSimHost>> m_devices;
    std::unique_ptr<LabUser> m_user;
    UiHooks::ModalDialogHandler m_unexpected;
};
