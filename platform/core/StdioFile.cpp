/*
 * Puts a C stdio stream on top of the descriptor that CFile opens, so that reads and writes share
 * one buffer. Open creates the stream, and reading, writing, positioning and length calls fetch it
 * through Stream(), which throws when there is none. Calls that CFile carries out on the
 * descriptor flush the stream first. Text mode matters only to the string functions; Read and
 * Write pass bytes unchanged. Close and Abort both end the stream and the descriptor together, but
 * only Close reports a failure.
 */
#include "core/StdioFile.h"

#include "core/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Abort rather than Close, because it does not throw on a failed fclose and a destructor must
    // not throw.
    if (m_pStream && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_pStream)
        Close();
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;
    const UINT access = nOpenFlags & 3;
    m_pStream = fdopen(m_hFile, access == modeRead ? "r" : "r+");
    if (!m_pStream) {
        // Saved first, since closing the descriptor may overwrite errno.
        int err = errno;
        CFile::Abort();
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // Text unless typeBinary is given; typeText itself is not needed.
    m_bText = !(nOpenFlags & typeBinary);
    return TRUE;
}

FILE* CStdioFile::Stream() const
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    return m_pStream;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    FILE* f = Stream();
    std::string line;
    int c = 0;
    while ((c = std::getc(f)) != EOF && c != '\n')
        line += char(c);
    if (std::ferror(f))
        CFileException::ThrowOsError(errno, m_strFileName);
    // A last line without "\n" still counts: "ab" at the end of the file returns TRUE, and the
    // next call FALSE. An empty line returns TRUE with an empty string.
    if (c == EOF && line.empty()) {
        rString.Empty();
        return FALSE;
    }
    if (m_bText && !line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::move(line));
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    FILE* f = Stream();
    if (nMax == 0)
        return nullptr;
    UINT n = 0;
    int c = 0;
    // One byte stays free for the NUL: nMax 4 takes at most 3 bytes.
    while (n + 1 < nMax && (c = std::getc(f)) != EOF) {
        // CR LF is stored as one "\n", so the pair is never split between two calls. A CR before
        // anything else is kept, and the byte read ahead goes back to the stream.
        if (m_bText && c == '\r') {
            int next = std::getc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        lpsz[n++] = char(c);
        if (c == '\n')
            break;
    }
    if (std::ferror(f))
        CFileException::ThrowOsError(errno, m_strFileName);
    lpsz[n] = '\0';
    return n == 0 && c == EOF ? nullptr : lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!m_bText) {
        Write(lpsz, UINT(std::strlen(lpsz)));
        return;
    }
    // "a\nb" goes out as "a", CR LF, "b".
    for (const char* p = lpsz; *p;) {
        const char* nl = std::strchr(p, '\n');
        size_t len = nl ? size_t(nl - p) : std::strlen(p);
        Write(p, UINT(len));
        if (!nl)
            break;
        Write("\r\n", 2);
        p = nl + 1;
    }
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    FILE* f = Stream();
    size_t n = std::fread(lpBuf, 1, nCount, f);
    // A short count alone means the end of the file; only the stream's error flag makes it a
    // failure.
    if (n < nCount && std::ferror(f))
        CFileException::ThrowOsError(errno, m_strFileName);
    return UINT(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    FILE* f = Stream();
    if (std::fwrite(lpBuf, 1, nCount, f) != nCount)
        CFileException::ThrowOsError(errno, m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    FILE* f = Stream();
    if (nFrom > end || fseeko(f, off_t(lOff), whence[nFrom]) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    // Counts bytes still in the buffer, which the descriptor's own offset would not.
    off_t pos = ftello(Stream());
    if (pos < 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    // Buffered writes must reach the descriptor, or the length would miss them.
    std::fflush(Stream());
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    // Bytes left in the buffer could otherwise be written after the cut and lengthen the file
    // again.
    std::fflush(Stream());
    CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    CFile::Flush();
}

void CStdioFile::Close()
{
    if (!m_pStream)
        return;
    FILE* f = m_pStream;
    // Cleared before fclose so that the object is already closed if the throw below happens, and
    // nothing closes the descriptor twice.
    m_pStream = nullptr;
    m_hFile = hFileNull; // fclose closes the descriptor
    m_bCloseOnDelete = FALSE;
    if (std::fclose(f) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
}

void CStdioFile::Abort()
{
    if (!m_pStream)
        return;
    std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}
