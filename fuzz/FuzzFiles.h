// For the targets whose reader takes a path: the input written to a file of the target's own
// temporary folder, named as the reader expects. The folder is made once per process and removed
// when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace FuzzFiles {

inline const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vamber-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::filesystem::path made(pattern);
        std::atexit([] { std::filesystem::remove_all(made); });
        return made;
    }();
    return folder;
}

// The host path of 'name' in the folder, holding the input's bytes.
inline std::string Write(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = (Folder() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

[[noreturn]] inline void Fail(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

} // namespace FuzzFiles
