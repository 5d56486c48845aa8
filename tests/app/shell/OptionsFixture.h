// The option sheets and configuration dialogs on an application object with a settings store and
// drive C: of the test's own; message boxes recorded, modal windows answered by a script, and
// pictures of the windows kept beside the build for a person to look at.
#pragma once

#include "../application/ModalScript.h"
#include "../application/VamberAppFixture.h"

#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/PropertySheet.h"
#include "ui/Wnd.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>

class OptionsTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
        setenv("VAMBER_DRIVE_C", m_dir.file("drive_c").c_str(), 1);
        std::filesystem::create_directories(m_dir.file("drive_c"));
    }
    void TearDown() override
    {
        unsetenv("VAMBER_DRIVE_C");
        VamberAppTest::TearDown();
    }

    // An integer setting as stored, 'missing' when it is not in the store.
    int Stored(const char* section, const char* entry, int missing = -12345)
    {
        return int(App().GetProfileInt(section, entry, missing));
    }
    CString StoredText(const char* section, const char* entry)
    {
        return App().GetProfileString(section, entry, "<missing>");
    }

    // The window's picture, as shown, in <build>/options-<name>.png.
    static void Picture(CWnd& window, const char* name)
    {
        UiPump::Pump();
        const QImage shot = window.GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/options-" + name + ".png"));
    }

    MessageBoxRecorder m_boxes;
};
