#pragma once

#include "platform/afxwin.h"

// The application: runs the main dialog and ends when it closes.
class CGeneratorApp : public CWinApp {
public:
    CGeneratorApp();
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
