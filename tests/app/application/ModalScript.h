// Answers the modal dialogs that the code under test shows, in the order they come, each by the
// next step of the script (a step fills the dialog and presses its buttons as the user would). A
// dialog that the script did not expect fails the test and is cancelled.
#pragma once

#include "support/DialogDriver.h"
#include "ui/Dialog.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(CDialog& dialog, DialogDriver& driver)>;

    ModalScript()
    {
        m_previous = UiHooks::SetModalDialogHandler([this](CDialog& dialog) -> INT_PTR {
            if (m_next >= m_steps.size()) {
                ADD_FAILURE() << "an unexpected dialog " << dialog.GetTemplateId();
                return IDCANCEL;
            }
            const Step step = m_steps[m_next++];
            DialogDriver driver(dialog);
            step(dialog, driver);
            return IDCANCEL; // a step that did not end the dialog left it as closed
        });
    }
    ~ModalScript() { UiHooks::SetModalDialogHandler(std::move(m_previous)); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // Every step ran.
    bool Done() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    UiHooks::ModalDialogHandler m_previous;
};
