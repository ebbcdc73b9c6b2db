#pragma once

#include "app/resource.h"
#include "platform/afxwin.h"

// The About box: the tool's name, its version label and how to use the result.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    enum { IDD = IDD_ABOUT };

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
