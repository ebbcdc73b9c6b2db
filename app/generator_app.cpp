#include "app/generator_app.h"

#include "app/generator_dlg.h"

BEGIN_MESSAGE_MAP(CGeneratorApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CGeneratorApp::CGeneratorApp() = default;

CGeneratorApp theApp;

BOOL CGeneratorApp::InitInstance() {
    CGeneratorDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // FALSE: the application ends with the dialog, with no message loop of its own.
    return FALSE;
}
