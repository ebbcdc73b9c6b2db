#include "platform/afxwin.h"

namespace {
CWinApp* g_pApp = nullptr;
}

// ---- command targets and message maps ----

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
            if (entry->nMessage != message) continue;
            if (message == WM_COMMAND && (entry->nCode != code || entry->nID != id)) continue;
            return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode) {
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_COMMAND, nCode, nID);
    if (!entry) return FALSE;
    (this->*entry->pfn.vv)();
    return TRUE;
}

void CCmdTarget::EndWaitCursor() { platform::CurrentWindowSystem().EndWaitCursor(); }

// ---- windows ----

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetItemText(nIDC);
    else
        pDX->m_pDlgWnd->SetItemText(nIDC, value);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const char* lpszNewItem) {
    return platform::CurrentWindowSystem().AppendMenuItem(m_hMenu, nFlags, nIDNewItem, lpszNewItem) ? TRUE
                                                                                                   : FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CString CWnd::GetItemText(int id) const { return m_pWindow ? m_pWindow->GetItemText(id) : CString(); }

void CWnd::SetItemText(int id, const CString& text) {
    if (m_pWindow) m_pWindow->SetItemText(id, text);
}

CMenu* CWnd::GetSystemMenu(BOOL) {
    m_systemMenu.m_hMenu = m_pWindow ? m_pWindow->SystemMenu() : nullptr;
    return m_systemMenu.m_hMenu ? &m_systemMenu : nullptr;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pWindow ? m_pWindow->Send(message, wParam, lParam) : 0;
}

BOOL CWnd::IsIconic() const { return m_pWindow && m_pWindow->Iconic() ? TRUE : FALSE; }

void CWnd::GetClientRect(RECT* lpRect) const {
    *lpRect = m_pWindow ? m_pWindow->ClientRect() : RECT{0, 0, 0, 0};
}

LRESULT CWnd::Default() { return m_pWindow ? m_pWindow->Default() : 0; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    *pResult = 0;
    if (message == WM_COMMAND) {
        // Commands that the window does not map go on to the application.
        if (OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) return TRUE;
        CWinApp* app = AfxGetApp();
        return app && app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0);
    if (!entry) return FALSE;
    switch (entry->nSig) {
    case AfxSig_vv:
        (this->*entry->pfn.vv)();
        break;
    case AfxSig_vwl:
        (this->*entry->pfn.vwl)(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_hv:
        *pResult = reinterpret_cast<LRESULT>((this->*entry->pfn.hv)());
        break;
    case AfxSig_end:
        return FALSE;
    }
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd), m_hDC(pWnd->m_pWindow ? pWnd->m_pWindow->BeginPaint() : nullptr) {}

CPaintDC::~CPaintDC() {
    if (m_pWnd->m_pWindow) m_pWnd->m_pWindow->EndPaint(m_hDC);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (!m_pWnd->m_pWindow) return FALSE;
    m_pWnd->m_pWindow->DrawIconAt(m_hDC, x, y, hIcon);
    return TRUE;
}

// ---- dialogs ----

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, CDialog::OnOK)
ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

intptr_t CDialog::DoModal() { return platform::CurrentWindowSystem().RunModal(*this); }

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
    if (m_pWindow) m_pWindow->End(nResult);
}

// ---- the application ----

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName) { g_pApp = this; }

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return platform::CurrentWindowSystem().LoadIconResource(static_cast<int>(nIDResource));
}

CString CWinApp::GetAppName() const {
    return m_pszAppName ? CString(m_pszAppName) : platform::CurrentWindowSystem().ApplicationName();
}

// The program carries no help content, so the help command has nothing to open.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_pApp; }

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
    platform::WindowSystem& side = platform::CurrentWindowSystem();
    CWinApp* app = AfxGetApp();
    side.ShowMessageBox(lpszText, app ? app->GetAppName() : side.ApplicationName(), nType);
    return IDOK;
}

namespace platform {

int RunApplication(WindowSystem& side) {
    SetCurrentWindowSystem(&side);
    CWinApp* app = AfxGetApp();
    int exitCode = 0;
    if (app && !app->InitInstance()) exitCode = app->ExitInstance();
    SetCurrentWindowSystem(nullptr);
    return exitCode;
}

}  // namespace platform
