// Tombel, the bridge between the Cardiax PC-ECG program and Vamber.
#include "TombelApp.h"

#include "ui/MessageLoop.h"

namespace {

CTombelApp theTombelApp;

} // namespace

int main(int argc, char** argv)
{
    theTombelApp.SetArguments(argc, argv);
    return AfxWinMain(argc, argv);
}
