/*
 * Finds a HID device by product text and moves reports through two handles opened on the same
 * path, one for reading and one for writing. Init copies the settings, Open uses the copy to
 * choose the first match, and Read and Write fail until Open has set the handles.
 */
#include "devices/HidDevice.h"

void CHidDevice::Init(CObject* settings, int timeout)
{
    CBaseInterface::Init(settings, timeout);
    // Settings of another type leave the earlier copy in place.
    if (auto* data = dynamic_cast<CHidDeviceData*>(settings))
        m_pSettings = std::make_unique<CHidDeviceData>(*data);
}

bool CHidDevice::ProductMatches(const std::u16string& product, const CString& wanted)
{
    // A product shorter than the wanted text does not match: "AB" against a wanted "ABC" fails at
    // index 2.
    for (int i = 0; i < wanted.GetLength(); ++i)
        if (size_t(i) >= product.size() || BYTE(product[size_t(i)]) != BYTE(wanted[i]))
            return false;
    return true;
}

BOOL CHidDevice::Open()
{
    Close();
    const CString wanted = m_pSettings ? m_pSettings->m_strProduct : CString();
    IHidBackend& backend = HidDevices::Backend();
    std::vector<HidDeviceInfo> devices = backend.Enumerate();
    for (size_t i = 0; i < devices.size() && i < size_t(kMaxInterfaces); ++i) {
        // A device that cannot be opened does not answer and is passed over.
        if (!backend.Open(devices[i].path) || !ProductMatches(devices[i].product, wanted))
            continue;
        m_pRead = backend.Open(devices[i].path);
        m_pWrite = backend.Open(devices[i].path);
        return TRUE;
    }
    return FALSE;
}

BOOL CHidDevice::Close()
{
    m_pRead.reset();
    m_pWrite.reset();
    return TRUE;
}

BOOL CHidDevice::Read(DWORD len, BYTE* buf, DWORD* done)
{
    if (done)
        *done = 0;
    if (!m_pRead)
        return FALSE;
    // Overlapped: what is there now, else the read is given up (cancelled).
    int got = m_pRead->Read(buf, len, m_dwOpenFlags & FILE_FLAG_OVERLAPPED ? 0 : -1);
    // No report waiting counts as failure; Write, in contrast, accepts a count of 0 as success.
    if (got <= 0)
        return FALSE;
    if (done)
        *done = DWORD(got);
    return TRUE;
}

BOOL CHidDevice::Write(DWORD len, BYTE* buf, DWORD* done)
{
    if (done)
        *done = 0;
    if (!m_pWrite)
        return FALSE;
    int written = m_pWrite->Write(buf, len);
    if (written < 0)
        return FALSE;
    if (done)
        *done = DWORD(written);
    return TRUE;
}
