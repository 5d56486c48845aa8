// CStdioFile: a buffered file with line-wise text. In text mode (the default) lines end in CR LF on
// disk, as the Windows programs that share these files write them, and a line read comes without its
// end (LF or CR LF).
#pragma once

#include "core/File.h"

#include <cstdio>

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    // Opens or throws the CFileException of the failure.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // The next line without its end; FALSE at the end of the file with nothing read.
    BOOL ReadString(CString& rString);
    // At most nMax-1 bytes of the next line, with its "\n" when it fits; null at the end of the file.
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // Writes the text; in text mode each "\n" becomes CR LF.
    void WriteString(LPCTSTR lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

private:
    FILE* Stream() const;
    bool m_bText = true;
};
