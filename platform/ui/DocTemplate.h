// Document templates: what kind of document a file is, how its documents are made and which
// documents of that kind are open. A template's document string (a string resource) holds seven
// fields separated by "\n": window title, document name, name for File New, file-dialog filter
// name, file extension(s), file type id and file type name of the shell registration.
//
// CMultiDocTemplate keeps any number of open documents, each with its own frame; CSingleDocTemplate
// keeps one, which a new or opened file reuses. The document part of opening and creating is here;
// making the frame and its views is the window layer's (CreateNewFrame, InitialUpdateFrame).
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "ui/CmdTarget.h"

#include <vector>

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // How well a file fits this template, from worst to best.
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    ~CDocTemplate() override;

    // Reads the document string of the resource id (when no string was given).
    virtual void LoadTemplate();
    // One field of the document string; FALSE and an empty text when the field is missing.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // The file extensions of the filterExt field (".vmr", or several as ".vmr;.lmr"), each with
    // its leading dot.
    std::vector<CString> GetFilterExtensions() const;
    UINT GetResourceID() const { return m_nIDResource; }
    CRuntimeClass* GetDocClass() const { return m_pDocClass; }

    // Open documents of this template.
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    // yesAlreadyOpen with the document when the file is open here (same path), yesAttemptNative
    // when its extension is one of the template's, else yesAttemptForeign.
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

    // A new document of the template's class, added to the template; null when the class cannot
    // be created or is not a document.
    virtual CDocument* CreateNewDocument();
    // Opens the file (a new untitled document without a path) in a new or reused document with
    // its frame; null when the document cannot be made or read.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    // Frames: the window layer makes the frame of the template's frame class with the view of its
    // view class, and runs the views' initial update. The base makes no frame.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

    // Asks every modified document whether to save it; FALSE when the user cancels one.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

protected:
    // nIDResource names the document string (and, for the window layer, the menu and icon).
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    // Opens the file in the new document, or makes it a new untitled one; on failure the document
    // is closed and null returned.
    CDocument* LoadIntoDocument(CDocument* pDocument, LPCTSTR lpszPathName, BOOL bMakeVisible);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CMultiDocTemplate() override;

    POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
    CDocument* GetNextDoc(POSITION& rPos) const override { return static_cast<CDocument*>(m_docList.GetNext(rPos)); }
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // Always a new document.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name followed by a running number: "Vamber1", "Vamber2", ...
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CPtrList m_docList;
    UINT m_nUntitledCount = 0;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // Reuses the open document after asking to save its changes; null when the user cancels.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name, or "Untitled".
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;
};
