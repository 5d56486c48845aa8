// Quenor, the bridge between the ECG system's event broker and Vamber.
#include "QuenorApp.h"

#include "ui/MessageLoop.h"

namespace {

CQuenorApp theQuenorApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
