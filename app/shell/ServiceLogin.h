// CServiceLogin: the service technician's login name and password, set at installation by the
// tool vamber_service_login and checked by the "User" dialog. The store keeps the name, a random
// salt and a slow salted hash of the password (PBKDF2-HMAC-SHA256), never the password, under
// HKEY_LOCAL_MACHINE\Software\Kelm\Vamber\Service. Without a stored login nobody is the service
// user: there is no built-in one.
#pragma once

#include "core/String.h"

class CServiceLogin {
public:
    // Replaces the stored login with a new salt; FALSE when the store cannot be written or the
    // login or password is empty.
    static BOOL Set(const CString& login, const CString& password);
    // TRUE only when a login is stored and both the name and the password match. The hash is
    // computed and compared in constant time whatever the name.
    static BOOL Check(const CString& login, const CString& password);
    // Forgets the stored login.
    static void Remove();
};
