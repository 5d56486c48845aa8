/*
 * Hands the name to CWinApp; m_dwFlags stays 0, so ArrangeView maximises nothing until
 * MaximizeFrames is set.
 */
#include "framework/KelmFCWinApp.h"

CKelmFCWinApp::CKelmFCWinApp(LPCTSTR appName) : CWinApp(appName) {}

CKelmFCWinApp::~CKelmFCWinApp() = default;
