// Answers the modal dialogs that the code under test runs, for the life of the object.
#pragma once

#include "ui/UiHooks.h"

#include <utility>

class ModalAnswer {
public:
    explicit ModalAnswer(UiHooks::ModalDialogHandler handler)
        : m_previous(UiHooks::SetModalDialogHandler(std::move(handler)))
    {
    }
    ~ModalAnswer() { UiHooks::SetModalDialogHandler(std::move(m_previous)); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    UiHooks::ModalDialogHandler m_previous;
};
