// The program's resources, written once. The resource compiler reads this
// file for the Windows program; the other sides read it as C++ tables
// (resources.cpp). Each user of the file defines the macros first:
//   DIALOG_EX_BEGIN(id, x, y, cx, cy, style, exStyle, caption, pointSize, font)
//   DIALOG_BEGIN(id, x, y, cx, cy, style, caption, pointSize, font)
//   CONTROL_ITEM(text, id, windowClass, style, x, y, cx, cy)
//   DIALOG_END()
//   STRING_ITEM(id, text)
//   ICON_ITEM(id, file)
// and, for the two languages, takes either the first or the second of
//   TR(chinese, english)        a text
//   BY_LANGUAGE(chinese, english)  a width where the English text needs more
// Texts are UTF-8.

#ifdef DIALOG_EX_BEGIN
// The main dialog. Template order is also the tab order.
DIALOG_EX_BEGIN(IDD_GENERATOR, 0, 0, 323, 200, 0x90C800C0, 0x00040000, TR("Jad文件生成器", "Jad File Generator"), 9, "宋体")
CONTROL_ITEM(TR("生成Jad", "Generate Jad"), IDOK, "Button", 0x50010001, 73, 170, 50, 14)
CONTROL_ITEM(TR("退 出", "Exit"), IDCANCEL, "Button", 0x50010000, 181, 170, 50, 14)
CONTROL_ITEM(TR("请选择cod所在文件夹：", "Choose the cod folder:"), IDC_STATIC, "Static", 0x50020000, 9, 8, BY_LANGUAGE(85, 120), 8)
CONTROL_ITEM("...", IDC_BROWSE, "Button", 0x50010F00, 166, 24, 17, 14)
CONTROL_ITEM("", IDC_FOLDER, "Edit", 0x50810880, 21, 24, 139, 14)
CONTROL_ITEM("", IDC_COD_LIST, "Edit", 0x508108C4, 20, 64, 139, 94)
CONTROL_ITEM(TR("Cod文件列表：", "Cod files:"), IDC_STATIC, "Static", 0x50020000, 9, 49, 53, 8)
CONTROL_ITEM(TR("软件名称：", "Name:"), IDC_STATIC, "Static", 0x50020000, 177, 56, 41, 8)
CONTROL_ITEM("", IDC_NAME, "Edit", 0x50810080, 223, 54, 87, 14)
CONTROL_ITEM(TR("软件版本号：", "Version:"), IDC_STATIC, "Static", 0x50020000, 169, 85, 49, 8)
CONTROL_ITEM("", IDC_VERSION, "Edit", 0x50810080, 223, 82, 87, 14)
CONTROL_ITEM(TR("软件说明：", "Description:"), IDC_STATIC, "Static", 0x50020000, 177, 113, 41, 8)
CONTROL_ITEM("", IDC_DESCRIPTION, "Edit", 0x50810080, 223, 110, 87, 14)
CONTROL_ITEM(TR("供应商：", "Vendor:"), IDC_STATIC, "Static", 0x50020000, 185, 141, 33, 8)
CONTROL_ITEM("", IDC_VENDOR, "Edit", 0x50810080, 223, 138, 87, 14)
CONTROL_ITEM(TR("有问题或建议，欢迎来信：\nmoltravik@example.org", "Questions or ideas? Write to:\nmoltravik@example.org"), IDC_STATIC, "Static", 0x50020000, 187, 11, 129, 20)
DIALOG_END()
#endif

#ifdef DIALOG_BEGIN
DIALOG_BEGIN(IDD_ABOUT, 0, 0, 344, 135, 0x80C800C0, TR("关于 Moltravik", "About Moltravik"), 9, "宋体")
CONTROL_ITEM(TR("Moltravik 0.1b 版", "Moltravik version 0.1b"), IDC_STATIC, "Static", 0x50020080, 218, 7, 119, 10)
CONTROL_ITEM(TR("确定", "OK"), IDOK, "Button", 0x50030001, 121, 114, 50, 14)
CONTROL_ITEM(TR("有问题或建议，欢迎来信：\nmoltravik@example.org", "Questions or ideas? Write to:\nmoltravik@example.org"), IDC_STATIC, "Static", 0x50020001, 185, 91, 152, 20)
CONTROL_ITEM(TR("说明：\r\n生成jad文件后，请把包括cod以及jad文件的整个文件夹拷贝到BB，之后通过BB的媒体管理器可以实现在手机上安装程序", "Note:\r\nAfter generating the jad file, copy the whole folder with the cod and jad files to the BlackBerry, then install the program from the BlackBerry's media manager."), IDC_STATIC, "Static", 0x50020001, 67, 29, 214, 43)
DIALOG_END()
#endif

#ifdef STRING_ITEM
STRING_ITEM(IDS_ABOUT_MENU, TR("关于 Moltravik(&A)...", "&About Moltravik..."))
STRING_ITEM(IDS_BROWSE_TITLE, TR("请选择cod所在的文件夹:", "Choose the folder that holds the cod files:"))
#endif

#ifdef ICON_ITEM
ICON_ITEM(IDI_MAIN, "moltravik.ico")
#endif
