// What a fuzz target demands of the code it feeds: a broken demand is a finding, reported on the
// error output and ended by abort(), which libFuzzer takes as a crash and keeps the input of.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
