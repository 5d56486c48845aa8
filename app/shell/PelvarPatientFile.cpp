/*
 * Takes in one patient from a text file in two steps: ReadAndDelete turns the file into a string
 * and removes it, then Parse checks that string and fills a patient record. The two share only the
 * string, so a text that Parse rejects is already gone from the disk. Parse collects and checks
 * the values first and touches the record last.
 */
#include "shell/PelvarPatientFile.h"

#include "SmartFile.h"

#include "core/Paths.h"
#include "patient/PatientData.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tags of the Pelvar bridge's file, in their order.
const auto& kTags = CSmartFile::Tags;
constexpr int kTagCount = CSmartFile::TagCount;

bool AllDigits(const CString& text, int from, int count)
{
    if (from + count > text.GetLength())
        return false;
    for (int i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A whole decimal number (digits, one optional '.' with digits after it).
bool ParseNumber(const CString& text, double& value)
{
    if (text.IsEmpty() || text.GetLength() > 16)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.GetString(), &end);
    if (errno != 0 || *end != '\0')
        return false;
    // strtod also takes signs, exponents, hexadecimal and "inf"; this loop refuses them, "1e3" for
    // one.
    for (int i = 0; i < text.GetLength(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && text[i] != '.')
            return false;
    return true;
}

} // namespace

BOOL CPelvarPatientFile::ReadAndDelete(CString& text)
{
    const std::string host = Paths::ToHost(Path);
    // O_NOFOLLOW: a link put in the file's place must not make us read (and delete) another file.
    const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FALSE;
    // The checks are made on the open descriptor, not on the path, so they hold for the very file
    // that is read below.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        close(fd);
        return FALSE;
    }
    // One byte more than allowed: a file that grew after fstat brings the total to 4097 and is
    // refused, not cut short.
    char buffer[MaxFileBytes + 1];
    ssize_t total = 0;
    for (ssize_t n; total <= MaxFileBytes && (n = read(fd, buffer + total, size_t(MaxFileBytes + 1 - total))) > 0;)
        total += n;
    close(fd);
    if (total > MaxFileBytes)
        return FALSE;
    text = CString(buffer, int(total));
    unlink(host.c_str());
    return TRUE;
}

BOOL CPelvarPatientFile::Parse(const CString& text, CPatientData& patient)
{
    if (text.GetLength() < 3)
        return FALSE;
    CString values[kTagCount];
    int at = 0;
    // With "000A17" and CR LF at the start, the value runs from 3 up to 6 and the next tag is
    // expected at 8.
    for (int i = 0; i < kTagCount; ++i) {
        if (text.Mid(at, 3) != kTags[i])
            return FALSE;
        at += 3;
        int end = at;
        while (end < text.GetLength() && text[end] != '\r' && text[end] != '\n')
            ++end;
        // Only the last line may end without a line break.
        if (end == text.GetLength() && i != kTagCount - 1)
            return FALSE;
        values[i] = text.Mid(at, end - at);
        at = end;
        if (at < text.GetLength() && text[at] == '\r')
            ++at;
        if (at < text.GetLength() && text[at] == '\n')
            ++at;
    }
    if (at != text.GetLength())
        return FALSE;

    // Birth date: year, month and day at characters 1-4, 6-7 and 9-10.
    const CString& date = values[3];
    if (date.GetLength() != 10 || !AllDigits(date, 0, 4) || !AllDigits(date, 5, 2) || !AllDigits(date, 8, 2))
        return FALSE;
    COleDateTime birth;
    // Digits alone would still allow 30 February; SetDate returns nonzero for it.
    if (birth.SetDate(std::atoi(date.Mid(0, 4).GetString()), std::atoi(date.Mid(5, 2).GetString()),
                      std::atoi(date.Mid(8, 2).GetString())) != 0)
        return FALSE;
    // The height must be digits only and fit a WORD: "172.5" fails as a height, while "72.5"
    // passes as a weight. An empty height passes AllDigits but not ParseNumber.
    double height = 0.0, weight = 0.0;
    if (!AllDigits(values[5], 0, values[5].GetLength()) || !ParseNumber(values[5], height) || height > 65535.0 ||
        !ParseNumber(values[6], weight))
        return FALSE;

    patient.m_strMiddleName = values[0];
    patient.m_strLastName = values[1];
    patient.m_strFirstName = values[2];
    patient.m_dateOfBirth = birth;
    patient.SetFemale(values[4] == "F");
    patient.m_nHeight = WORD(height);
    patient.m_dWeight = weight;
    return TRUE;
}
