// A top-level window of the test that records one registered message, as Vamber's main frame
// would receive it: every (code, value) in the order of arrival.
#pragma once

#include "ui/Wnd.h"

#include <chrono>
#include <ostream>
#include <vector>

struct Posted {
    WPARAM code;
    LPARAM value;
    bool operator==(const Posted&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Posted& p);

class CMessageRecorder : public CWnd {
public:
    explicit CMessageRecorder(const char* messageName);
    ~CMessageRecorder() override;

    const std::vector<Posted>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }
    // Runs the loop until 'count' messages have arrived (bounded); true when they have.
    bool WaitForCount(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Runs the loop until 'message' has arrived.
    bool WaitFor(const Posted& message, std::chrono::milliseconds bound = std::chrono::seconds(20));

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_message;
    std::vector<Posted> m_messages;
};
