// vamber_service_login LOGIN: sets the service technician's login at installation. The password is
// read from the first line of the standard input, so that it appears in no command line; the store
// keeps a salted slow hash of it. "vamber_service_login --remove" forgets the login.
#include "shell/ServiceLogin.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--remove") == 0) {
        CServiceLogin::Remove();
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: %s LOGIN   (the password on the first line of the standard input)\n"
                             "       %s --remove\n",
                     argv[0], argv[0]);
        return 2;
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::fprintf(stderr, "%s: no password on the standard input\n", argv[0]);
        return 2;
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (!CServiceLogin::Set(argv[1], password.c_str())) {
        std::fprintf(stderr, "%s: the login could not be stored\n", argv[0]);
        return 1;
    }
    return 0;
}
