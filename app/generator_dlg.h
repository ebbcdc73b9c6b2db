// The main dialog: the form of six texts and the commands on it. The
// commands are thin: they hand the form to the rules (the folder listing,
// Generate) and take back what the rules leave in it.
#pragma once

#include "app/resource.h"
#include "platform/afxwin.h"
#include "platform/services.h"

// The number of names that the last folder scan listed.
extern int32_t g_nCodCount;

class CGeneratorDlg : public CDialog {
public:
    explicit CGeneratorDlg(platform::Services& services, CWnd* pParent = nullptr);
    ~CGeneratorDlg() override;

    enum { IDD = IDD_GENERATOR };

    // The form, exchanged with the controls by DoDataExchange.
    CString m_strFolder;
    CString m_strCodList;
    CString m_strName;
    CString m_strVendor;
    CString m_strVersion;
    CString m_strDescription;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Generate: never ends the dialog.
    void OnOK() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBrowse();

private:
    platform::Services& m_services;
    HICON m_hIcon;
};
