// Test entry: each test process gets its own HOME, data, configuration and runtime folders, so tests
// never touch the user's settings or each other, and runs Qt offscreen.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    auto root = std::make_unique<TempDir>("vamber-env");
    auto sub = [&](const char* name) {
        std::string p = root->path() + "/" + name;
        std::filesystem::create_directories(p);
        chmod(p.c_str(), 0700);
        return p;
    };
    setenv("HOME", sub("home").c_str(), 1);
    setenv("XDG_DATA_HOME", sub("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
    setenv("XDG_CACHE_HOME", sub("cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", sub("run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setlocale(LC_ALL, "C");

    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // What the application object's destructor does, for the tests' one that is never destroyed:
    // the idle threads of Qt's global pool (image and font work hands jobs to it) are joined. The
    // leak check stops every thread at exit, and one ending on its idle time-out then breaks it.
    if (QCoreApplication::instance())
        QThreadPool::globalInstance()->waitForDone();
    if (std::getenv("VAMBER_KEEP_TEMP"))
        (void)root.release();
    return rc;
}
