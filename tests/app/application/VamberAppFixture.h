// A Vamber application object on a settings store of the test's own, as the program has it after
// its start set the maker's registry key.
#pragma once

#include "core/Registry.h"
#include "application/VamberApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class VamberAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        Registry::Close();
        m_app = std::make_unique<CVamberApp>();
        m_app->SetRegistryKey("Kelm");
    }
    void TearDown() override
    {
        m_app.reset();
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }

    CVamberApp& App() { return *m_app; }

    TempDir m_dir;
    std::unique_ptr<CVamberApp> m_app;
};
