/*
 * Turns a text of output numbers into a list and switches those outputs through a control object,
 * which for a port other than 0 works through boxes on that COM port. Switch does nothing until
 * Open has succeeded, and one lock covers Open, Switch and Close.
 */
#include "documents/COControlOutputs.h"

#include "devices/ComCtrlPorts.h"
#include "devices/ComPortControl.h"
#include "devices/PortControl.h"

#include <cctype>
#include <cstdlib>

CCOControlOutputs::CCOControlOutputs() = default;

CCOControlOutputs::~CCOControlOutputs()
{
    Close();
}

// Blanks separate the numbers, and an empty text gives an empty list and TRUE. On failure the
// numbers before the bad piece stay in outputs: "0 x 1" leaves 0 there and "x" in bad.
BOOL CCOControlOutputs::Parse(const CString& text, std::vector<int>& outputs, CString& bad)
{
    outputs.clear();
    const std::string s(text.GetString());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = std::min(s.find(' ', i), s.size());
        const std::string piece = s.substr(i, end - i);
        i = end;
        // At most two digits, so "007" is refused like "-1".
        bool digits = piece.size() <= 2;
        for (char c : piece)
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        const int number = digits ? std::atoi(piece.c_str()) : -1;
        if (number < 0 || number >= CPortControl::kCtrlCount) {
            bad = piece.c_str();
            return FALSE;
        }
        outputs.push_back(number);
    }
    return TRUE;
}

BOOL CCOControlOutputs::Open(int port)
{
    Close();
    std::lock_guard guard(m_lock);
    if (port == 0) {
        m_pControl = std::make_unique<CPortControl>();
    } else {
        auto boxes = std::make_unique<CComCtrlPorts>();
        boxes->Configure(1);
        boxes->SetComPort(0, port, FALSE);
        if (!boxes->Initialize())
            return FALSE;
        // Kept only once initialised, so a failed Open leaves no control behind.
        m_pBoxes = std::move(boxes);
        m_pControl = std::make_unique<CComPortControl>(m_pBoxes.get());
    }
    m_pControl->LoadConfig();
    return TRUE;
}

void CCOControlOutputs::Close()
{
    std::lock_guard guard(m_lock);
    // The control was given a raw pointer to the boxes, so it goes first.
    m_pControl.reset();
    if (m_pBoxes)
        m_pBoxes->RemovePorts();
    m_pBoxes.reset();
}

void CCOControlOutputs::Switch(const std::vector<int>& outputs, bool on)
{
    std::lock_guard guard(m_lock);
    if (!m_pControl)
        return;
    for (int output : outputs) {
        if (on)
            m_pControl->On(output, CPortControl::kApplyAll);
        else
            m_pControl->Off(output, CPortControl::kApplyAll);
    }
}
