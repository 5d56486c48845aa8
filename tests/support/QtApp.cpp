#include "support/QtApp.h"

#include <QApplication>

#include <clocale>

void EnsureQtApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vamber-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Qt takes the locale from the environment; numbers are always formatted in the "C" locale.
    std::setlocale(LC_NUMERIC, "C");
}
