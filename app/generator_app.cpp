#include "app/generator_app.h"

#include "app/generator_dlg.h"

BEGIN_MESSAGE_MAP(CGeneratorApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CGeneratorApp::CGeneratorApp(platform::Services& services) : m_services(services) {}

CGeneratorApp theApp(platform::SystemServices());

BOOL CGeneratorApp::InitInstance() {
    CGeneratorDlg dlg(m_services);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // FALSE: the application ends with the dialog, with no message loop of its own.
    return FALSE;
}
