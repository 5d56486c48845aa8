/*
 * Spawns a child from an argument vector and folds a failed spawn, a failed wait, death by a
 * signal and a non-zero exit into false.
 */
#include "support/RunProgram.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool RunProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
