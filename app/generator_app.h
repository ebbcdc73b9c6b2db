#pragma once

#include "platform/afxwin.h"
#include "platform/services.h"

// The application: runs the main dialog and ends when it closes. It holds
// the operating system's services and hands them to the dialog.
class CGeneratorApp : public CWinApp {
public:
    explicit CGeneratorApp(platform::Services& services);
    BOOL InitInstance() override;

private:
    platform::Services& m_services;

    DECLARE_MESSAGE_MAP()
};
