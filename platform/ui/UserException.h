// CUserException: the end of an action the user was already told about (a field that failed
// validation showed its message); whoever catches it shows nothing more.
#pragma once

#include "core/Exceptions.h"

class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowUserException();
