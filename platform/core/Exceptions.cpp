/*
 * Raises the framework's exceptions and turns them into messages. The AfxThrow functions create an
 * exception on the heap and throw the pointer, so a handler receives an object that Delete may
 * free. Host error numbers pass through OsErrorToException first, which reduces them to the causes
 * that GetErrorText has sentences for. GetErrorMessage copies such a sentence into a caller's
 * buffer.
 */
#include "core/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)

void CException::Delete()
{
    // An object without the flag stays alive and belongs to someone else. After a call with it
    // set, the pointer must not be used again.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    CString text = GetErrorText();
    if (lpszError && nMaxError > 0) {
        // One byte is kept for the terminator: a buffer of 8 takes at most 7 bytes of text, and a
        // longer message is cut.
        size_t n = std::min<size_t>(size_t(text.GetLength()), nMaxError - 1);
        std::memcpy(lpszError, text.GetString(), n);
        lpszError[n] = '\0';
    }
    // Tells whether there is a message at all, even when no buffer was given or the text was cut.
    return !text.IsEmpty();
}

CString CArchiveException::GetErrorText() const
{
    // Indexed by m_cause, so the order must match the numbers of the cause enum; a cause outside
    // the table falls back to genericException.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading or writing %s.",
        "Tried to write to the archive %s, which was opened for loading.",
        "Unexpected end of file while reading %s.",
        "Tried to read from the archive %s, which was opened for storing.",
        "%s contains an invalid object reference.",
        "%s contains an object of an unexpected class.",
        "%s contains an object of an unknown version.",
    };
    int cause = (m_cause >= 0 && m_cause < int(std::size(texts))) ? m_cause : genericException;
    CString text;
    text.Format(texts[cause], m_strFileName.IsEmpty() ? "The archive" : m_strFileName.GetString());
    return text;
}

// Several errno values share a cause, so the mapping cannot be reversed; ThrowOsError therefore
// passes the original number along with the cause.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case EWOULDBLOCK: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

CString CFileException::GetErrorText() const
{
    CString text;
    const char* name = m_strFileName.IsEmpty() ? "the file" : m_strFileName.GetString();
    switch (m_cause) {
    case none: return "No error occurred.";
    case fileNotFound: text.Format("%s was not found.", name); break;
    case badPath: text.Format("%s contains an invalid path.", name); break;
    case tooManyOpenFiles: text.Format("%s could not be opened because there are too many open files.", name); break;
    case accessDenied: text.Format("Access to %s was denied.", name); break;
    case sharingViolation: text.Format("Sharing violation occurred while accessing %s.", name); break;
    case diskFull: text.Format("There is not enough space on the disk for %s.", name); break;
    case endOfFile: text.Format("An attempt was made to access %s past its end.", name); break;
    // Causes without a sentence of their own, such as badSeek, hardIO and invalidFile, end up
    // here.
    default: text.Format("An unexpected error occurred while accessing %s.", name); break;
    }
    return text;
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}
