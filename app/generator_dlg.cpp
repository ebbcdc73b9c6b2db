/*
 * Puts the form on screen, fills it from a chosen folder and passes it to Generate. The form's
 * texts exist twice, in the m_str members and in the controls: UpdateData(FALSE) copies members to
 * controls and UpdateData(TRUE) controls to members. The handlers work on the members, so the
 * moment and direction of each copy decide what the user sees and what Generate gets.
 */
#include "app/generator_dlg.h"

#include "app/about_dlg.h"
#include "cod/folder_scan.h"
#include "cod/name_rules.h"
#include "jad/generate.h"

// Goes with m_strCodList: OnBrowse clears both before it scans, so a listing that fails leaves no
// names and a count of 0.
int32_t g_nCodCount = 0;

BEGIN_MESSAGE_MAP(CGeneratorDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BROWSE, CGeneratorDlg::OnBrowse)
END_MESSAGE_MAP()

namespace {

// The dialog shows Generate's messages in message boxes.
class MessageBoxSink final : public GenerateSink {
public:
    // Holds the dialog by reference, so a sink must not outlive it; the one in OnOK is a local.
    explicit MessageBoxSink(CCmdTarget& dialog) : m_dialog(dialog) {}
    void ShowMessage(const CString& text, MessageKind) override { AfxMessageBox(text, MB_OK, 0); }
    void EndWaitCursor() override { m_dialog.EndWaitCursor(); }

private:
    CCmdTarget& m_dialog;
};

}  // namespace

CGeneratorDlg::CGeneratorDlg(platform::Services& services, CWnd* pParent)
    : CDialog(CGeneratorDlg::IDD, pParent), m_services(services), m_hIcon(AfxGetApp()->LoadIcon(IDI_MAIN)) {}

CGeneratorDlg::~CGeneratorDlg() = default;

void CGeneratorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FOLDER, m_strFolder);
    DDX_Text(pDX, IDC_COD_LIST, m_strCodList);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_VENDOR, m_strVendor);
    DDX_Text(pDX, IDC_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
}

BOOL CGeneratorDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUT_MENU);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, ID_SYS_ABOUT, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_strVersion = kDefaultVersion;
    m_strDescription = kDefaultDescription;
    m_strVendor = kDefaultVendor;
    // The base OnInitDialog has already filled the controls from the still empty members, so the
    // defaults need this second copy to show.
    UpdateData(FALSE);
    g_nCodCount = 0;
    // The dialog manager puts the focus on the first control, "生成Jad".
    return TRUE;
}

void CGeneratorDlg::OnSysCommand(UINT nID, LPARAM) {
    // The low four bits of a system command belong to Windows, so they are masked off: 0x001F
    // gives 0x0010 and opens the box, 0x0020 stays 0x0020 and goes to Default.
    if ((nID & 0xFFF0) == ID_SYS_ABOUT) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

void CGeneratorDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Centres the icon, rounding up an odd gap: a width of 37 with a 32 wide icon gives (37 - 32 +
    // 1) / 2 = 3.
    int x = (width - cxIcon + 1) / 2;
    int y = (height - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CGeneratorDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CGeneratorDlg::OnBrowse() {
    CString title;
    title.LoadString(IDS_BROWSE_TITLE);
    CString folder;
    if (!platform::CurrentWindowSystem().BrowseForFolder(title, folder)) return;

    m_strFolder = folder;
    UpdateData(FALSE);

    m_strCodList.Empty();
    g_nCodCount = 0;
    CodListing listing;
    if (ListCodFolder(m_services, m_strFolder, listing)) {
        m_strCodList = listing.text;
        g_nCodCount = listing.count;
        // An empty list gives nothing to derive from, so the name stays as it was.
        if (!m_strCodList.IsEmpty()) m_strName = DeriveSoftwareName(m_strCodList);
    }
    UpdateData(FALSE);
}

void CGeneratorDlg::OnOK() {
    MessageBoxSink sink(*this);
    // Looks at the list that the last browse or Generate left in the member, so it has to run
    // before UpdateData(TRUE) replaces that with the control's text.
    if (!CheckStoredList(m_strCodList, sink)) return;
    UpdateData(TRUE);
    GenerateOutcome outcome = Generate(
        {m_strFolder, m_strCodList, g_nCodCount, m_strName, m_strVersion, m_strDescription, m_strVendor}, m_services,
        sink);
    m_strFolder = outcome.folder;
    m_strCodList = outcome.codList;
}
