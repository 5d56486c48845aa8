/*
 * Wraps one prepared SQLite statement for its lifetime. The constructor prepares it, the Bind
 * methods fill parameters numbered from 1, Step runs it, and the column readers, numbered from 0,
 * are for use after Step gave SQLITE_ROW. A failed preparation is remembered and comes out of
 * Step, so callers check a single result.
 */
#include "patient/SqlStatement.h"

#include <sqlite3.h>

CSqlStatement::CSqlStatement(sqlite3* db, const char* sql)
{
    m_prepareResult = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (m_prepareResult != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

CSqlStatement::~CSqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void CSqlStatement::Bind(int index, const CString& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary such as the result of
    // GetSex may be bound.
    sqlite3_bind_text(m_stmt, index, text.GetString(), text.GetLength(), SQLITE_TRANSIENT);
}

void CSqlStatement::BindTextOrNull(int index, const CString& text)
{
    if (text.IsEmpty())
        sqlite3_bind_null(m_stmt, index);
    else
        Bind(index, text);
}

void CSqlStatement::Bind(int index, long long value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void CSqlStatement::Bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void CSqlStatement::Bind(int index, const std::vector<BYTE>& blob)
{
    // A zero-length blob would bind as NULL from a null pointer; the column never holds an empty test.
    sqlite3_bind_blob64(m_stmt, index, blob.empty() ? "" : static_cast<const void*>(blob.data()), blob.size(),
                        SQLITE_TRANSIENT);
}

int CSqlStatement::Step()
{
    // The second case covers SQL that prepares without error but contains no statement, such as an
    // empty text.
    if (!m_stmt)
        return m_prepareResult == SQLITE_OK ? SQLITE_ERROR : m_prepareResult;
    const int rc = sqlite3_step(m_stmt);
    // A busy statement is reset so that the caller may step it again after a pause.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_reset(m_stmt);
    return rc;
}

CString CSqlStatement::Text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and the size
    // must describe the converted form. NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? CString(text, sqlite3_column_bytes(m_stmt, column)) : CString();
}

long long CSqlStatement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double CSqlStatement::Double(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::vector<BYTE> CSqlStatement::Blob(int column) const
{
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // The data belong to SQLite and last only until the next step or the finalize, so they are
    // copied. NULL and a zero-length blob both give an empty vector.
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

int CSqlStatement::Execute(sqlite3* db, const char* sql)
{
    // Runs several statements separated by semicolons and stops at the first error; rows they
    // produce are ignored.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}
