// Vamber, the exercise-testing workstation. Until its main window exists it reports its version.
#include <cstdio>

int main()
{
    std::printf("Vamber %s\n", VAMBER_VERSION);
    return 0;
}
