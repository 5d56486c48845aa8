// CSqlStatement: one prepared statement of the patient database. Values always go in as bound
// parameters, so no text of a patient or a test kind ever becomes part of the SQL itself.
#pragma once

#include "core/String.h"

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class CSqlStatement {
public:
    // On failure IsValid is false and Step returns the error of the preparation.
    CSqlStatement(sqlite3* db, const char* sql);
    ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1.
    void Bind(int index, const CString& text);
    // An empty text goes in as NULL.
    void BindTextOrNull(int index, const CString& text);
    void Bind(int index, long long value);
    void Bind(int index, double value);
    void Bind(int index, const std::vector<BYTE>& blob);

    // SQLITE_ROW, SQLITE_DONE or the error (SQLITE_BUSY when another connection holds the lock).
    int Step();

    // Columns are numbered from 0.
    CString Text(int column) const;
    long long Int(int column) const;
    double Double(int column) const;
    std::vector<BYTE> Blob(int column) const;

    // Runs a statement without parameters or rows; the SQLite result.
    static int Execute(sqlite3* db, const char* sql);

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_prepareResult = 0;
};
