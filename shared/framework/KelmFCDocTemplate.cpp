/*
 * Both templates send InitialUpdateFrame through ArrangeAndShow, which turns off painting of the
 * main window, calls the document's PreInitialUpdateFrame and then runs the framework's own
 * InitialUpdateFrame. The order matters, because the frame has to be arranged by the time the
 * framework shows it. Painting comes back when the lock object goes out of scope, also when an
 * exception ends the function.
 */
#include "framework/KelmFCDocTemplate.h"

#include "framework/KelmFCDocument.h"
#include "ui/MessageLoop.h"
#include "ui/Wnd.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CKelmFCMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(CKelmFCSingleDocTemplate, CSingleDocTemplate)

namespace {

// Holds back the painting of the main window while a frame is arranged.
class MainWindowUpdateLock {
public:
    MainWindowUpdateLock()
    {
        CWnd* main = AfxGetMainWnd();
        m_widget = main ? main->GetWidget() : nullptr;
        // Only a lock that turned updates off turns them on again. Inside an outer lock, or
        // without a main window, m_widget ends up null and the destructor does nothing.
        if (m_widget && m_widget->updatesEnabled())
            m_widget->setUpdatesEnabled(false);
        else
            m_widget = nullptr;
    }
    ~MainWindowUpdateLock()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(true);
    }
    MainWindowUpdateLock(const MainWindowUpdateLock&) = delete;
    MainWindowUpdateLock& operator=(const MainWindowUpdateLock&) = delete;

private:
    QWidget* m_widget = nullptr;
};

// Lets the document arrange the frame, then the framework's template 'Base' shows it.
template <class Base>
void ArrangeAndShow(Base& docTemplate, CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    MainWindowUpdateLock lock;
    // A null document or one of another class skips this step and is simply shown by the
    // framework.
    if (auto* fcDoc = dynamic_cast<CKelmFCDocument*>(doc))
        fcDoc->PreInitialUpdateFrame(frame);
    // The call is qualified with Base to bypass virtual dispatch; a plain call would reach the
    // override again and recurse without end.
    docTemplate.Base::InitialUpdateFrame(frame, doc, makeVisible);
}

} // namespace

CKelmFCMultiDocTemplate::CKelmFCMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                 CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

void CKelmFCMultiDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    ArrangeAndShow<CMultiDocTemplate>(*this, pFrame, pDoc, bMakeVisible);
}

CKelmFCSingleDocTemplate::CKelmFCSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                   CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CSingleDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

void CKelmFCSingleDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    ArrangeAndShow<CSingleDocTemplate>(*this, pFrame, pDoc, bMakeVisible);
}
