/*
 * Stores one login as four registry values and later checks a typed one against them. Set derives
 * a hash from the password and a new random salt; Check reads the values back, repeats the
 * derivation with the stored salt and iteration count, and compares. Both go through Derive, so
 * changing its algorithm would make logins already stored fail.
 */
#include "shell/ServiceLogin.h"

#include "core/Registry.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\Kelm\\Vamber\\Service";
constexpr const char* kLogin = "Login";
constexpr const char* kSalt = "Salt";
constexpr const char* kHash = "Hash";
constexpr const char* kIterations = "Iterations";
// Used by Set only: Check takes the count stored beside the hash, so a new default leaves existing
// logins valid.
constexpr DWORD kDefaultIterations = 200000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

using Bytes = std::vector<unsigned char>;

bool Derive(const CString& password, const Bytes& salt, DWORD iterations, Bytes& hash)
{
    hash.assign(kHashSize, 0);
    return PKCS5_PBKDF2_HMAC(password.GetString(), password.GetLength(), salt.data(), int(salt.size()),
                             int(iterations), EVP_sha256(), int(hash.size()), hash.data()) == 1;
}

// Asks for the size first and then reads; a value whose size differs the second time is refused.
bool ReadValue(HKEY key, const char* name, DWORD expectedType, Bytes& data)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != expectedType)
        return false;
    data.assign(size, 0);
    return RegQueryValueEx(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && size == data.size();
}

// Equal lengths and bytes, in a time that does not tell where they differ.
bool SameBytes(const Bytes& a, const Bytes& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Bytes TextBytes(const CString& text) { return Bytes(text.GetString(), text.GetString() + text.GetLength()); }

} // namespace

BOOL CServiceLogin::Set(const CString& login, const CString& password)
{
    if (login.IsEmpty() || password.IsEmpty())
        return FALSE;
    Bytes salt(kSaltSize), hash;
    // Salt and hash are ready before the key is opened, so a failure here leaves the stored login
    // as it was.
    if (RAND_bytes(salt.data(), int(salt.size())) != 1 || !Derive(password, salt, kDefaultIterations, hash))
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const DWORD iterations = kDefaultIterations;
    const bool written =
        RegSetValueEx(key, kLogin, 0, REG_SZ, reinterpret_cast<const BYTE*>(login.GetString()), DWORD(login.GetLength() + 1)) ==
            ERROR_SUCCESS &&
        RegSetValueEx(key, kSalt, 0, REG_BINARY, salt.data(), DWORD(salt.size())) == ERROR_SUCCESS &&
        RegSetValueEx(key, kHash, 0, REG_BINARY, hash.data(), DWORD(hash.size())) == ERROR_SUCCESS &&
        RegSetValueEx(key, kIterations, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&iterations), sizeof(iterations)) ==
            ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

BOOL CServiceLogin::Check(const CString& login, const CString& password)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    Bytes storedLogin, salt, storedHash, iterationBytes;
    const bool complete = ReadValue(key, kLogin, REG_SZ, storedLogin) && ReadValue(key, kSalt, REG_BINARY, salt) &&
                          ReadValue(key, kHash, REG_BINARY, storedHash) &&
                          ReadValue(key, kIterations, REG_DWORD, iterationBytes) && iterationBytes.size() == sizeof(DWORD);
    RegCloseKey(key);
    // A hash of another length could not equal the 32 bytes that Derive gives.
    if (!complete || salt.empty() || storedHash.size() != kHashSize)
        return FALSE;
    DWORD iterations = 0;
    std::copy(iterationBytes.begin(), iterationBytes.end(), reinterpret_cast<unsigned char*>(&iterations));
    if (iterations == 0)
        return FALSE;
    // Set stored the terminating zero too: "anna" comes back as five bytes and must be four to
    // equal TextBytes.
    while (!storedLogin.empty() && storedLogin.back() == 0)
        storedLogin.pop_back();
    Bytes hash;
    if (!Derive(password, salt, iterations, hash))
        return FALSE;
    // Both comparisons run before they are combined; joining the calls with && would skip the
    // password's when the name is wrong.
    const bool loginMatches = SameBytes(storedLogin, TextBytes(login));
    const bool passwordMatches = SameBytes(storedHash, hash);
    return loginMatches && passwordMatches;
}

// Takes the whole key away, so that Check then fails on opening it, whatever is typed.
void CServiceLogin::Remove() { RegDeleteTree(HKEY_LOCAL_MACHINE, kKey); }
