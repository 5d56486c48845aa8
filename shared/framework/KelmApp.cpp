#include "framework/KelmApp.h"

#include "parameters/TestTemplateMap.h"
#include "predict/Predict.h"

CKelmApp::CKelmApp(LPCTSTR appName) : CWinApp(appName) {}

CKelmApp::~CKelmApp()
{
    DestroySharedObjects();
}

void CKelmApp::CreateTestTemplateMap()
{
    delete m_pTestTemplateMap;
    m_pTestTemplateMap = nullptr;
    m_pTestTemplateMap = new CTestTemplateMap(m_nAppType);
}

void CKelmApp::AttachPredict(CPredict* pPredict)
{
    if (pPredict == m_pPredict)
        return;
    delete m_pPredict;
    m_pPredict = pPredict;
}

void CKelmApp::DestroySharedObjects()
{
    delete m_pTestTemplateMap;
    m_pTestTemplateMap = nullptr;
    delete m_pPredict;
    m_pPredict = nullptr;
}

CKelmApp* KelmGetApp()
{
    return dynamic_cast<CKelmApp*>(AfxGetApp());
}
