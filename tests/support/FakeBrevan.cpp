#include "FakeBrevan.h"

#include "core/Paths.h"

#include <filesystem>

void InstallFakeBrevan(const char* program)
{
    const std::filesystem::path target = Paths::ToHost("C:\\Kelm\\Brevan");
    std::filesystem::create_directories(target.parent_path());
    // Creating a link fails on an existing name; removal takes the link, not its target.
    std::filesystem::remove(target);
    std::filesystem::create_symlink(program, target);
}
