/*
 * Runs a callable directly or through the message loop.
 */
#include "application/InterfaceCall.h"

#include "ui/MessageLoop.h"

namespace InterfaceCall {

INT_PTR Run(const std::function<INT_PTR()>& call)
{
    if (!CMessageLoop::Exists() || CMessageLoop::IsInterfaceThread())
        return call();
    INT_PTR result = 0;
    // The captured references stay valid only because this call waits.
    CMessageLoop::Instance().RunOnInterfaceThread([&] { result = call(); });
    return result;
}

} // namespace InterfaceCall
