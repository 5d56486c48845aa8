// CDlgCommService: dialog "Comm Service": single bytes sent to and read from the measuring
// device's serial port ("COM" of [Connection], 4800 Bd), the bytes read logged in hexadecimal.
// It reports by its status line; only the opening of the port says its result in a message box.
#pragma once

#include "ui/Dialog.h"

#include <memory>

class CRS232;

class CDlgCommService : public CDialog {
public:
    static constexpr int kPacketSize = 14;

    explicit CDlgCommService(CWnd* parent = nullptr);
    ~CDlgCommService() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSend();
    void OnRead();
    void OnReadPacket();
    void OnClear();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void Status(const char* text);
    void Log(const BYTE* bytes, int count, bool lineEnd);

    BYTE m_byte = 0;
    std::unique_ptr<CRS232> m_pPort;
};
