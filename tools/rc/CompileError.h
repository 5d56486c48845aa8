// A fault in a resource script, reported as "file:line: error: message" and failing the build.
#pragma once

#include <stdexcept>
#include <string>

struct CompileError : std::runtime_error {
    CompileError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file(std::move(file)), line(line)
    {
    }
    std::string file;
    int line;
};
