// Resource and command ids. Plain macros, as the resource compiler reads
// this file too.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_MENU 101
#define IDD_GENERATOR 102
#define IDS_BROWSE_TITLE 103
#define IDI_MAIN 128

#define IDC_BROWSE 1000
#define IDC_FOLDER 1001
#define IDC_COD_LIST 1002
#define IDC_NAME 1003
#define IDC_VERSION 1004
#define IDC_DESCRIPTION 1005
#define IDC_VENDOR 1006

#define IDC_STATIC (-1)

// The About entry of the system menu. System commands use bits 4 to 15,
// so this one stays clear of the system's own (0xF000 and up).
#define ID_SYS_ABOUT 0x0010
#define ID_HELP 0xE146
