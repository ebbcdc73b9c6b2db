// Our small stand-in for the application framework: command targets with
// message maps, windows with field exchange, modal dialogs, the application
// object and the message box. Everything that touches a real window goes
// through platform::WindowSystem.
#pragma once

#include <cstddef>

#include "platform/cstring.h"
#include "platform/types.h"
#include "platform/window_system.h"

class CCmdTarget;
class CWnd;

enum AfxSig {
    AfxSig_end = 0,
    AfxSig_vv,   // void ()
    AfxSig_vwl,  // void (UINT, LPARAM)
    AfxSig_hv,   // HCURSOR ()
};

// A handler of one of the signatures above; the entry's nSig says which.
union AFX_PMSG {
    constexpr AFX_PMSG(std::nullptr_t) : vv(nullptr) {}
    constexpr AFX_PMSG(void (CCmdTarget::*handler)()) : vv(handler) {}
    constexpr AFX_PMSG(void (CCmdTarget::*handler)(UINT, LPARAM)) : vwl(handler) {}
    constexpr AFX_PMSG(HCURSOR (CCmdTarget::*handler)()) : hv(handler) {}
    void (CCmdTarget::*vv)();
    void (CCmdTarget::*vwl)(UINT, LPARAM);
    HCURSOR (CCmdTarget::*hv)();
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    AfxSig nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;
    const AFX_MSGMAP_ENTRY* lpEntries;
};

template <class T>
AFX_PMSG AfxHandler(void (T::*handler)()) {
    return static_cast<void (CCmdTarget::*)()>(handler);
}
template <class T>
AFX_PMSG AfxHandler(void (T::*handler)(UINT, LPARAM)) {
    return static_cast<void (CCmdTarget::*)(UINT, LPARAM)>(handler);
}
template <class T>
AFX_PMSG AfxHandler(HCURSOR (T::*handler)()) {
    return static_cast<HCURSOR (CCmdTarget::*)()>(handler);
}

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
                                                      \
public:                                               \
    const AFX_MSGMAP* GetMessageMap() const override;

// A class's entries come first, then those of its base, and so on.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                               \
        using ThisClass [[maybe_unused]] = theClass;                                \
        using TheBaseClass = baseClass;                                             \
        static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                              \
    {0, 0, 0, AfxSig_end, nullptr}};                                                   \
    static const AFX_MSGMAP map = {TheBaseClass::GetThisMessageMap(), &entries[0]}; \
    return &map;                                                                       \
    }

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, static_cast<UINT>(id), AfxSig_vv, AfxHandler(&memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), AfxSig_vv, AfxHandler(&memberFxn)},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, AfxSig_vwl, AfxHandler(&ThisClass::OnSysCommand)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, AfxSig_vv, AfxHandler(&ThisClass::OnPaint)},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, AfxSig_hv, AfxHandler(&ThisClass::OnQueryDragIcon)},

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Runs the mapped handler of a command; FALSE when none is mapped.
    BOOL OnCmdMsg(UINT nID, UINT nCode);
    void EndWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to fields
    CWnd* m_pDlgWnd;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

class CMenu {
public:
    HMENU m_hMenu = nullptr;
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const char* lpszNewItem = nullptr);
};

class CWnd : public CCmdTarget {
public:
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    CString GetItemText(int id) const;
    void SetItemText(int id, const CString& text);
    CMenu* GetSystemMenu(BOOL bRevert);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL IsIconic() const;
    void GetClientRect(RECT* lpRect) const;
    LRESULT Default();

    // Dispatches one window message through the message map; FALSE when
    // no entry took it, and the side gives it its standard handling.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // The side's window while the dialog runs; null before and after.
    platform::Window* m_pWindow = nullptr;

protected:
    CMenu m_systemMenu;
};

class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

private:
    CWnd* m_pWnd;
    HDC m_hDC;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual intptr_t DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    HICON LoadIcon(UINT nIDResource) const;
    // The explicit name, else the executable's file name without extension.
    CString GetAppName() const;
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace platform {
// What each face's entry runs once it has installed its window system: the
// application's InitInstance and, as it returns FALSE, ExitInstance.
int RunApplication(WindowSystem& side);
}  // namespace platform
