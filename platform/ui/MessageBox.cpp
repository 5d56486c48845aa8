#include "ui/MessageBox.h"

#include "core/Resources.h"
#include "core/WinApp.h"
#include "core/WinStyles.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

QString ToQt(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

QMessageBox::StandardButton QtButton(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

QMessageBox::Icon QtIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The answer a box gives when Enter is pressed: its default button.
int DefaultAnswer(UINT type)
{
    int count = 0;
    const int* ids = MessageBoxButtons(type, count);
    return ids[std::min(count - 1, int((type & MB_DEFMASK) >> 8))];
}

int RunQtBox(const CString& text, const CString& caption, UINT type)
{
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        // A program without an interface (device code in a helper process) cannot show the box;
        // the message goes to its error output and the box counts as closed.
        std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
        return MessageBoxClosedAnswer(type);
    }
    if (QGuiApplication::platformName() == "offscreen") {
        // Nobody can see or answer a box on the offscreen platform (a headless run): the message
        // goes to the error output and the box takes its default button, so the run goes on.
        std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
        return DefaultAnswer(type);
    }
    int count = 0;
    const int* ids = MessageBoxButtons(type, count);
    QMessageBox box(QtIcon(type), ToQt(caption), ToQt(text));
    QWidget* owner = nullptr;
    if (CWnd* main = AfxGetMainWnd())
        owner = main->GetWidget();
    if (owner) {
        box.setParent(owner, Qt::Dialog);
        // The main window is disabled while a modal dialog runs; the box is not.
        box.setEnabled(true);
    }
    for (int i = 0; i < count; ++i)
        box.addButton(QtButton(ids[i]));
    const int defaultIndex = std::min(count - 1, int((type & MB_DEFMASK) >> 8));
    box.setDefaultButton(QtButton(ids[defaultIndex]));
    box.exec();
    auto pressed = QMessageBox::StandardButton(box.standardButton(box.clickedButton()));
    for (int i = 0; i < count; ++i)
        if (QtButton(ids[i]) == pressed)
            return ids[i];
    return MessageBoxClosedAnswer(type);
}

} // namespace

const int* MessageBoxButtons(UINT type, int& count)
{
    static const int ok[] = {IDOK};
    static const int okCancel[] = {IDOK, IDCANCEL};
    static const int abortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int yesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int yesNo[] = {IDYES, IDNO};
    static const int retryCancel[] = {IDRETRY, IDCANCEL};
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: count = 2; return okCancel;
    case MB_ABORTRETRYIGNORE: count = 3; return abortRetryIgnore;
    case MB_YESNOCANCEL: count = 3; return yesNoCancel;
    case MB_YESNO: count = 2; return yesNo;
    case MB_RETRYCANCEL: count = 2; return retryCancel;
    default: count = 1; return ok;
    }
}

int MessageBoxClosedAnswer(UINT type)
{
    int count = 0;
    const int* ids = MessageBoxButtons(type, count);
    for (int i = 0; i < count; ++i)
        if (ids[i] == IDCANCEL)
            return IDCANCEL;
    return ids[std::min(count - 1, int((type & MB_DEFMASK) >> 8))];
}

int ShowMessageBox(const CString& text, LPCTSTR caption, UINT type)
{
    CString title = caption ? CString(caption) : CString(AfxGetAppName() ? AfxGetAppName() : "");
    if (CMessageLoop::Exists() && !CMessageLoop::IsInterfaceThread()) {
        // A worker never touches the interface: the interface thread shows the box (or the test
        // hook answers it there) while the worker waits for the answer.
        int answer = 0;
        CMessageLoop::Instance().RunOnInterfaceThread([&] { answer = ShowMessageBox(text, title, type); });
        return answer;
    }
    if (type & MB_ICONMASK)
        MessageBeep(type & MB_ICONMASK);
    if (const auto& hook = UiHooks::MessageBoxHook())
        return hook(text, title, type);
    return RunQtBox(text, title, type);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) { return ShowMessageBox(CString(text), nullptr, type); }

int AfxMessageBox(UINT promptId, UINT type, UINT)
{
    const char* text = Resources::FindString(promptId);
    return ShowMessageBox(CString(text ? text : ""), nullptr, type);
}

BOOL MessageBeep(UINT)
{
    // Without an application there is nothing to sound (a program without an interface); a worker
    // leaves the sound to the application's thread.
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return TRUE;
    if (QThread::currentThread() == app->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return ShowMessageBox(CString(text), caption, type);
}
