// A temporary folder that is removed with everything in it when the object goes.
#pragma once

#include <string>

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "vamber-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);
