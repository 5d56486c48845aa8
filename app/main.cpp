// Vamber, the exercise-testing workstation: the application object and the framework's start.
#include "application/VamberApp.h"
#include "ui/MessageLoop.h"

namespace {

CVamberApp theVamberApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
