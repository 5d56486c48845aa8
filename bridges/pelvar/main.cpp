// Pelvar, the bridge between the SmartSoft ECG program and Vamber.
#include "PelvarApp.h"

#include "ui/MessageLoop.h"

namespace {

CPelvarApp thePelvarApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
