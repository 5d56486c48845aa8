// An application of the shared library for the tests: a CKelmApp of a chosen kind with its
// template map, on a settings store of the test's own, in a chosen interface language.
#pragma once

#include "core/Registry.h"
#include "core/Resources.h"
#include "framework/KelmApp.h"
#include "parameters/TestTemplateMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class TestKelmApp : public CKelmApp {
public:
    explicit TestKelmApp(UINT kind) : CKelmApp("Vamber")
    {
        SetAppType(kind);
        InitInstance();
    }
};

class TolmarAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        Registry::Close();
        Resources::SetLanguage(Resources::English);
    }
    void TearDown() override
    {
        m_app.reset();
        Resources::SetLanguage(Resources::English);
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }
    // Ends the application that runs (storing the parameter choices) and starts another.
    CTestTemplateMap& Start(UINT kind = 1)
    {
        m_app.reset();
        m_app = std::make_unique<TestKelmApp>(kind);
        return *m_app->GetTestTemplateMap();
    }

    TempDir m_dir;
    std::unique_ptr<TestKelmApp> m_app;
};
