// The Windows dialogs as a user meets them: the real CGeneratorDlg and
// CAboutDlg on the Win32 side, in this process, with a driver thread in the
// user's place. The build names this program Moltravik.exe, as message
// boxes carry the program's file name as their caption.
//
//   Moltravik.exe zh|en SCRATCH ARTIFACTS
//       the resources and the Win32 services, then three runs of the main
//       dialog: start and layout, the close box, the whole road on real
//       folders. SCRATCH holds linked\Big, a link to the folder elsewhere,
//       which no test can make on Windows without privileges
//   Moltravik.exe zh|en --without-unzdll SCRATCH PLANTED
//       run from a folder without UNZDLL.DLL, the current directory
//       holding one (PLANTED)
//
// zh or en is the language the user's interface language must give; the
// run then speaks it, as the program does. SCRATCH and ARTIFACTS are
// Windows paths; the pictures of both dialogs go to ARTIFACTS as BMP
// files, named for the language (main-en.bmp).
#include "platform/types.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/resources.h"
#include "version.h"
#include "platform/afxwin.h"
#include "platform/language.h"
#include "cod/folder_scan.h"
#include "platform/services.h"
#include "platform/win32/win32_window_system.h"
#include "tests/support/messages.h"
#include "tests/support/zip_writer.h"
#include "tests/win32/check.h"
#include "tests/win32/ui_driver.h"

namespace {

using namespace win32_test;

// The resources and messages of the run's language, which the test expects
// to see: the same tables the other sides read.
const platform::ResourceTable& Expected() { return app::Resources(); }
std::string MainCaption() { return Expected().FindDialog(IDD_GENERATOR)->caption; }
std::string AboutCaption() { return Expected().FindDialog(IDD_ABOUT)->caption; }

// main sets these before it starts a driver thread and leaves them alone afterwards, so the driver
// reads them without a lock. g_artifacts stays empty in the run without UNZDLL.DLL.
std::string g_scratch;
std::string g_artifacts;
std::string g_languageName;  // "zh" or "en"
// The checks compare handles, not pictures. LoadIconA gives the same shared handle each time the
// same icon of a module is asked for, which makes that comparison work.
HICON g_mainIcon = nullptr;

// ---- the folder browser, answered in the user's place ----

enum class Pick { Cancel, Computer, ControlPanel, Folder };

// The folder is read for Pick::Folder alone; the other picks ignore it.
struct BrowserAnswer {
    Pick pick;
    std::string folder;
};

// Set by the driver before it presses "..."; read on the interface thread
// while the driver waits for the click to return.
struct FolderBrowserSeam {
    BrowserAnswer next{Pick::Cancel, ""};
    int shown = 0;
    // A shallow copy: the pointers in it belong to the caller and may be gone after the call. They
    // can be compared with null later, but the title's text has to be copied at once, into title.
    BROWSEINFOA seen{};
    std::string title;

    // Stands in for the shell's folder browser. Null means cancelled, and a folder path that the
    // shell cannot turn into an item also ends as null. Computer and Control Panel are real items
    // without a file system path, which the dialog must tell from a folder. The returned item is
    // not freed here.
    PIDLIST_ABSOLUTE Answer(BROWSEINFOA& info) {
        ++shown;
        seen = info;
        title = info.lpszTitle ? info.lpszTitle : "";
        PIDLIST_ABSOLUTE item = nullptr;
        switch (next.pick) {
        case Pick::Cancel:
            break;
        case Pick::Computer:
            SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &item);
            break;
        case Pick::ControlPanel:
            SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &item);
            break;
        case Pick::Folder:
            item = ILCreateFromPathA(next.folder.c_str());
            break;
        }
        return item;
    }
} g_browser;

// ---- small steps of the user ----

HWND WaitForCaption(const std::string& caption) {
    return WaitForDialog([&](HWND w) { return WindowText(w) == caption; }, "the dialog " + caption);
}

HWND MainDialog() { return WaitForCaption(MainCaption().c_str()); }

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

// SendMessageA returns once the interface thread has dealt with the click, so a caller can read
// the folder, list and name boxes straight afterwards without waiting. A posted click would need a
// wait.
void Choose(HWND dialog, BrowserAnswer answer) {
    g_browser.next = std::move(answer);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_BROWSE)));
}

// A key pressed in the name box: Enter runs the dialog's default command,
// Generate; Escape cancels.
void PressInName(HWND dialog, WPARAM key) {
    // The focus moves by a message to the dialog because SetFocus works only on windows of the
    // calling thread's own queue, and this runs on the driver thread. TRUE says that the first
    // parameter is a window handle and not a direction.
    HWND name = GetDlgItem(dialog, IDC_NAME);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(name), TRUE);
    PressKey(name, key);
}

// Settling first gives a box that is already on its way the time to open; without it, the search
// could come too early and report none.
bool NoMessageBoxOver(HWND owner) {
    Settle();
    return FindDialog([&](HWND w) { return GetWindow(w, GW_OWNER) == owner; }) == nullptr;
}

// Splits at CR LF and sorts, so that two lists can be compared whatever their order. A closing
// line break adds no empty line: "b\r\na\r\n" gives a and b. Text without a final break keeps its
// last line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One string, such as "a|b|", lets CHECK_EQ print the whole list when it fails; Show can stream a
// string but not a vector.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "|";
    return text;
}

POINT CentreOf(HWND window) {
    RECT box;
    GetWindowRect(window, &box);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

// The halves in CentreOf are cut to whole pixels, so two windows with the same centre can differ
// by one: 50 and 51 pass, 50 and 52 do not.
bool Near(LONG a, LONG b) { return a - b <= 1 && b - a <= 1; }

// ---- the template, read back from the live windows ----

// The dialog's caption, style and font, then each control in template
// order, which is also the order of the dialog's children. Where the system
// changes a style word as it makes the window, the check says how.
void CheckLayout(HWND dialog, const platform::DialogTemplate& layout) {
    Scope scope(std::string("dialog ") + std::to_string(layout.id));
    CHECK_EQ(WindowText(dialog), std::string(layout.caption));
    // Every top-level window clips its siblings, every dialog has the 3D
    // look, and a modal dialog is shown whether its template says so or not.
    CHECK_EQ(static_cast<uint32_t>(GetWindowLongA(dialog, GWL_STYLE)),
             layout.style | WS_CLIPSIBLINGS | DS_3DLOOK | WS_VISIBLE);
    uint32_t exStyle = static_cast<uint32_t>(GetWindowLongA(dialog, GWL_EXSTYLE));
    // Just this one bit is compared, since the system sets extended style bits of its own on a
    // dialog.
    CHECK_EQ(exStyle & WS_EX_APPWINDOW, layout.exStyle & WS_EX_APPWINDOW);

    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    CHECK_EQ(std::string(font.lfFaceName), std::string(layout.fontName));
    HDC screen = GetDC(nullptr);
    // A negative height asks for the height of the characters without the line spacing. At 96 dots
    // an inch, 9 points give 9 * 96 / 72 = 12, so -12 is expected.
    CHECK_EQ(font.lfHeight, -MulDiv(layout.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    CHECK_EQ(font.lfItalic, 0);
    // A plain template has no place for weight and character set, so these two are compared for
    // the extended form alone.
    if (layout.extended) {
        CHECK_EQ(font.lfWeight, FW_NORMAL);
        CHECK_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }

    HWND child = GetWindow(dialog, GW_CHILD);
    for (const platform::ControlTemplate& control : layout.controls) {
        Scope controlScope(std::string("control \"") + control.text + "\" " + std::to_string(control.id));
        // With no window left, the remaining checks would all work on null, so the comparison ends
        // here.
        if (!CHECK(child != nullptr)) return;
        // Cutting both ids to 16 bits makes -1 and 65535 equal, the two ways in which the id of an
        // unnumbered control can come back.
        CHECK_EQ(static_cast<WORD>(GetDlgCtrlID(child)), static_cast<WORD>(control.id));
        // Window class names ignore case, so "BUTTON" and "Button" name the same class.
        CHECK(_stricmp(ClassName(child).c_str(), control.windowClass) == 0);
        // An edit box gets its text from the running dialog and not from the template; the
        // defaults in StartAndLayout cover it.
        if (std::strcmp(control.windowClass, "Edit") != 0) CHECK_EQ(WindowText(child), std::string(control.text));
        uint32_t style = control.style;
        if (std::strcmp(control.windowClass, "Edit") == 0 && (style & WS_BORDER)) {
            // An edit box trades its border for the sunken edge.
            style &= ~static_cast<uint32_t>(WS_BORDER);
            CHECK(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        }
        CHECK_EQ(static_cast<uint32_t>(GetWindowLongA(child, GWL_STYLE)), style);

        // The dialog manager maps the position and the size each on its own.
        RECT expected{control.x, control.y, control.cx, control.cy};
        // The right and bottom of expected hold the width and height here, not edges. Rounding
        // makes the difference: with a base unit 6 pixels wide, an x of 1 and a width of 1 become
        // 2 each, 4 in all, while an edge at 2 would become 3.
        MapDialogRect(dialog, &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        // The rectangle is passed as two points, which turns both corners from screen positions
        // into positions inside the dialog, where the template measures from.
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&actual), 2);
        CHECK_EQ(actual.left, expected.left);
        CHECK_EQ(actual.top, expected.top);
        CHECK_EQ(actual.right - actual.left, expected.right);
        CHECK_EQ(actual.bottom - actual.top, expected.bottom);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // After the last template entry there must be no child left, so a control too many fails as
    // well as one too few.
    CHECK(child == nullptr);
}

// ---- the runs of the main dialog ----

void StartAndLayout() {
    // The blocks below share this one dialog. Each has to leave it open, idle and without a box
    // over it, because the next goes on from there; Escape at the end closes it.
    HWND dialog = MainDialog();
    const platform::ResourceTable& resources = app::Resources();
    {
        Scope scope("defaults");
        struct {
            int id;
            const char* text;
        } defaults[] = {{IDC_FOLDER, ""},       {IDC_COD_LIST, ""},          {IDC_NAME, ""},
                        {IDC_VERSION, "1.0"},   {IDC_DESCRIPTION, "Moltravik"}, {IDC_VENDOR, "Moltravik"}};
        for (const auto& item : defaults) CHECK_EQ(ItemText(dialog, item.id), std::string(item.text));
        CHECK_EQ(FocusOf(), GetDlgItem(dialog, IDOK));
        auto icon = [&](WPARAM which) { return reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, which, 0)); };
        CHECK(icon(ICON_BIG) != nullptr);
        CHECK_EQ(icon(ICON_BIG), g_mainIcon);
        CHECK_EQ(icon(ICON_SMALL), g_mainIcon);
    }
    {
        Scope scope("placement");
        RECT area;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        // The work area leaves out the taskbar. If it runs from 0 to 1040 on a screen 1080 high,
        // the middle is expected at 520, not 540.
        POINT centre = CentreOf(dialog);
        CHECK(Near(centre.x, (area.left + area.right) / 2));
        CHECK(Near(centre.y, (area.top + area.bottom) / 2));
    }
    CheckLayout(dialog, *resources.FindDialog(IDD_GENERATOR));
    {
        Scope scope("tab order");
        const int order[] = {IDOK,         IDCANCEL, IDC_BROWSE,      IDC_FOLDER, IDC_COD_LIST,
                             IDC_NAME,     IDC_VERSION, IDC_DESCRIPTION, IDC_VENDOR};
        const size_t count = std::size(order);
        // Each control must lead to the one after it in the list, and the remainder closes the
        // ring: from the ninth, index 8, (8 + 1) % 9 is 0, which is IDOK again.
        for (size_t i = 0; i < count; ++i) {
            HWND next = GetNextDlgTabItem(dialog, GetDlgItem(dialog, order[i]), FALSE);
            CHECK_EQ(GetDlgCtrlID(next), order[(i + 1) % count]);
        }
        // The keyboard's way: Tab from "生成Jad" reaches "退 出".
        PressKey(GetDlgItem(dialog, IDOK), VK_TAB);
        Settle();
        CHECK_EQ(FocusOf(), GetDlgItem(dialog, IDCANCEL));
    }
    {
        Scope scope("typing");
        struct {
            int id;
            bool takesTyping;
        } boxes[] = {{IDC_FOLDER, false}, {IDC_COD_LIST, false}, {IDC_NAME, true}};
        for (const auto& box : boxes) {
            Scope boxScope("control " + std::to_string(box.id));
            std::string before = ItemText(dialog, box.id);
            SendMessageA(GetDlgItem(dialog, box.id), WM_CHAR, 'x', 1);
            // A read-only box ignores the character, so what is checked is whether the text
            // changed at all, against what the table says.
            CHECK_EQ(ItemText(dialog, box.id) != before, box.takesTyping);
        }
        // Takes out the x typed above, so that the later step without a folder starts from an
        // empty name.
        SetWindowTextA(GetDlgItem(dialog, IDC_NAME), "");
    }
    {
        Scope scope("system menu");
        // FALSE gives the menu the dialog really uses, with the items it added; TRUE would reset
        // it to the system's own.
        HMENU menu = GetSystemMenu(dialog, FALSE);
        int count = GetMenuItemCount(menu);
        // The separator and the About item are looked up at count - 2 and count - 1, which need
        // two items. A failed count is -1 and stops here too.
        if (CHECK(count >= 2)) {
            MENUITEMINFOA separator{};
            separator.cbSize = sizeof separator;
            separator.fMask = MIIM_FTYPE;
            GetMenuItemInfoA(menu, static_cast<UINT>(count - 2), TRUE, &separator);
            CHECK(separator.fType & MFT_SEPARATOR);
            char text[128] = "";
            GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
            CHECK_EQ(std::string(text), std::string(Expected().FindString(IDS_ABOUT_MENU)));
            CHECK_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(ID_SYS_ABOUT));
        }
    }
    {
        Scope scope("About box");
        // The system keeps the low four bits of a system command for itself, so a program has to
        // mask them off: 0x001F & 0xFFF0 is 0x0010. All sixteen values must open the box, while
        // 0x0020, tried after the loop, must not.
        for (UINT command = 0x0010; command <= 0x001F; ++command) {
            Scope commandScope("system command " + std::to_string(command));
            // Posted, because a sent command would hold the driver until the About box closed, and
            // it is the driver that has to close it.
            PostMessageA(dialog, WM_SYSCOMMAND, command, 0);
            HWND about = WaitForCaption(AboutCaption().c_str());
            CHECK_EQ(GetWindow(about, GW_OWNER), dialog);
            // Layout, position and picture are the same for each command, so they are checked for
            // the first one alone.
            if (command == 0x0010) {
                CheckLayout(about, *resources.FindDialog(IDD_ABOUT));
                POINT aboutCentre = CentreOf(about);
                POINT mainCentre = CentreOf(dialog);
                CHECK(Near(aboutCentre.x, mainCentre.x));
                CHECK(Near(aboutCentre.y, mainCentre.y));
                CHECK(SaveWindowPicture(about, g_artifacts + "\\about-" + g_languageName + ".bmp"));
            }
            PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The wait keeps the next round from finding the box of this one, which has the same
            // caption.
            WaitUntilGone(about, "the About box to close");
        }
        // Any About box that 0x0020 opened would be open by the time the
        // marker posted after it is taken.
        PostMessageA(dialog, WM_SYSCOMMAND, 0x0020, 0);
        Settle();
        CHECK(FindDialogByCaption(AboutCaption().c_str()) == nullptr);
        CHECK(IsWindowVisible(dialog));
    }
    {
        Scope scope("standard handling");
        // A system command the dialog does not map, and painting while not
        // minimised, get the dialog manager's own handling.
        SendMessageA(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        CHECK(IsIconic(dialog));
        CHECK_EQ(reinterpret_cast<HICON>(SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0)), g_mainIcon);
        SendMessageA(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
        CHECK(!IsIconic(dialog));
        InvalidateRect(dialog, nullptr, TRUE);
        // The update region empties once the dialog has painted. FALSE keeps this query from
        // erasing the background, so it only looks.
        WaitUntil([&] { return !GetUpdateRect(dialog, nullptr, FALSE); }, "the dialog to paint");

        // Moving from the keyboard: the system's move loop takes over the
        // dialog until Enter.
        PostMessageA(dialog, WM_SYSCOMMAND, SC_MOVE, 0);
        Settle();
        // The state is read twice, each time after Settle: here the loop must hold this dialog,
        // and after Enter it must be over. A loop left running would take the keys that the later
        // steps press.
        GUITHREADINFO moving = InterfaceState();
        CHECK(moving.flags & GUI_INMOVESIZE);
        CHECK_EQ(moving.hwndMoveSize, dialog);
        PressKey(dialog, VK_RETURN);
        Settle();
        CHECK(!(InterfaceState().flags & GUI_INMOVESIZE));
    }
    {
        Scope scope("Enter without a folder");
        PressInName(dialog, VK_RETURN);
        ShownMessage shown = AnswerMessageBox(dialog);
        CHECK_EQ(shown.text, std::string(testing_support::messages::kNoCodFiles.Get()));
        CHECK_EQ(shown.caption, std::string("Moltravik"));
        CHECK(NoMessageBoxOver(dialog));
        CHECK(IsWindowVisible(dialog));
    }
    Scope scope("Escape");
    PressInName(dialog, VK_ESCAPE);
    WaitUntilGone(dialog, "Escape to end the dialog");
}

void CloseBox() {
    HWND dialog = MainDialog();
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitUntilGone(dialog, "the close box to end the dialog");
}

// The bytes follow from size and seed alone, so each run writes the same files, and a different
// seed gives different contents. For the first byte, seed 1 gives 7919 >> 5 = 247, or F7; seed 2
// gives 15838 >> 5 = 494, whose low byte is EE.
std::string CodModule(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 7919) >> 5);
    return bytes;
}

void Road() {
    HWND dialog = MainDialog();
    // Names in several scripts, for the folder and the files.
    const std::string folder = g_scratch + "\\游戏 Ελληνικά папка";
    MakeFolder(folder);
    // The two sizes differ so that the checks on the descriptor can tell which file each
    // RIM-COD-Size line belongs to. The folder named .cod and the text file must stay out of the
    // list.
    WriteBytes(folder + "\\游戏.cod", CodModule(123456, 1));
    WriteBytes(folder + "\\游戏-1.cod", CodModule(65432, 2));
    MakeFolder(folder + "\\子目录.cod");
    WriteBytes(folder + "\\说明.txt", "x");
    {
        Scope scope("choosing a folder");
        Choose(dialog, {Pick::Folder, folder});
        // The count runs for the whole process, so this holds because the sessions before Road do
        // not press the browse button.
        CHECK_EQ(g_browser.shown, 1);
        CHECK(g_browser.seen.hwndOwner == nullptr);
        CHECK(g_browser.seen.pidlRoot == nullptr);
        CHECK_EQ(g_browser.title, std::string(Expected().FindString(IDS_BROWSE_TITLE)));
        CHECK_EQ(g_browser.seen.ulFlags, 0u);
        CHECK(g_browser.seen.lpfn == nullptr);
        CHECK_EQ(ItemText(dialog, IDC_FOLDER), folder);
        // Listed in the file system's order: compared as a set.
        CHECK_EQ(Joined(Lines(ItemText(dialog, IDC_COD_LIST))), std::string("游戏-1.cod|游戏.cod|"));
        CHECK(ItemText(dialog, IDC_COD_LIST).ends_with("\r\n"));
        // The name offered comes from 游戏.cod without its extension; the folder's own name is
        // longer, so the two cannot be confused.
        CHECK_EQ(ItemText(dialog, IDC_NAME), std::string("游戏"));
    }
    {
        Scope scope("choices without a path change nothing");
        for (Pick pick : {Pick::Cancel, Pick::Computer, Pick::ControlPanel}) {
            Scope pickScope("pick " + std::to_string(static_cast<int>(pick)));
            // The list is kept before each choice, so a pick that emptied or reordered it would
            // show, even with the folder box unchanged.
            std::string list = ItemText(dialog, IDC_COD_LIST);
            Choose(dialog, {pick, ""});
            CHECK_EQ(ItemText(dialog, IDC_FOLDER), folder);
            CHECK_EQ(ItemText(dialog, IDC_COD_LIST), list);
            CHECK_EQ(ItemText(dialog, IDC_NAME), std::string("游戏"));
        }
    }
    {
        Scope scope("generating");
        SetWindowTextA(GetDlgItem(dialog, IDC_VENDOR), "工作室 Studio");
        CHECK(SaveWindowPicture(dialog, g_artifacts + "\\main-" + g_languageName + ".bmp"));
        PressInName(dialog, VK_RETURN);
        ShownMessage shown = AnswerMessageBox(dialog);
        CHECK_EQ(shown.caption, std::string("Moltravik"));
        CHECK_EQ(shown.text, testing_support::messages::Success(folder));
        CHECK(NoMessageBoxOver(dialog));
        std::string jad = ReadBytes(folder + "\\游戏.jad");
        CHECK(jad.starts_with("RIM-COD-Module-Name: 游戏\nMIDlet-Name: 游戏\n"));
        CHECK(jad.find("\nMIDlet-Vendor: 工作室 Studio\n") != std::string::npos);
        // The leading line break ties each match to the start of a line. The first module has the
        // plain keys and the second has -1 after them, so a swapped pair would not match.
        CHECK(jad.find("\nRIM-COD-URL: 游戏.cod\nRIM-COD-Size: 123456") != std::string::npos);
        CHECK(jad.find("\nRIM-COD-URL-1: 游戏-1.cod\nRIM-COD-Size-1: 65432") != std::string::npos);
    }
    {
        Scope scope("a lone archive");
        const std::string archiveFolder = g_scratch + "\\单个 archive";
        MakeFolder(archiveFolder);
        std::string module = CodModule(70000, 3);
        // This .cod file is itself a zip archive with its members stored as they are. Generate
        // must put them into a new folder, Big, beside the archive, with Big.jad next to them, and
        // list the sizes of the members: 70000, and 140000 for the doubled module.
        WriteBytes(archiveFolder + "\\Big.cod",
                   testing_support::MakeZip({{"Big.cod", module}, {"Big-1.cod", module + module}}, false));
        Choose(dialog, {Pick::Folder, archiveFolder});
        CHECK_EQ(ItemText(dialog, IDC_COD_LIST), std::string("Big.cod\r\n"));
        CHECK_EQ(ItemText(dialog, IDC_NAME), std::string("Big"));
        PressInName(dialog, VK_RETURN);
        ShownMessage shown = AnswerMessageBox(dialog);
        // The message names the new folder, not the one that was chosen.
        CHECK_EQ(shown.text, testing_support::messages::Success(archiveFolder + "\\Big"));
        CHECK(NoMessageBoxOver(dialog));
        CHECK_EQ(ReadBytes(archiveFolder + "\\Big\\Big-1.cod"), module + module);
        std::string jad = ReadBytes(archiveFolder + "\\Big\\Big.jad");
        CHECK(jad.find("\nRIM-COD-URL-1: Big-1.cod\nRIM-COD-Size-1: 140000") != std::string::npos);
        CHECK(jad.find("\nRIM-COD-URL: Big.cod\nRIM-COD-Size: 70000") != std::string::npos);
    }
    {
        // The archive's folder is a link: nothing is extracted through it.
        Scope scope("a link in the lone archive's folder");
        const std::string linked = g_scratch + "\\linked";
        {
            platform::Services& services = platform::SystemServices();
            platform::OpenedFolder parent(services, services.OpenFolder(linked));
            // Shows on the service itself that linked opens while Big below it is refused, before
            // the dialog is taken over the same ground.
            CHECK(parent.IsOpen() && services.OpenSubfolder(parent.get(), "Big") == platform::kNoFolder);
        }
        std::string module = CodModule(70000, 5);
        WriteBytes(linked + "\\Big.cod",
                   testing_support::MakeZip({{"Big.cod", module}, {"Big-1.cod", module + module}}, false));
        Choose(dialog, {Pick::Folder, linked});
        PressInName(dialog, VK_RETURN);
        // No message is expected in this case, neither success nor failure, so there is no box to
        // answer; the proof is that both files are missing from the link's target.
        CHECK(NoMessageBoxOver(dialog));
        CHECK(!Exists(g_scratch + "\\elsewhere\\Big-1.cod"));
        CHECK(!Exists(g_scratch + "\\elsewhere\\Big.jad"));
    }
    PressInName(dialog, VK_ESCAPE);
    WaitUntilGone(dialog, "Escape to end the dialog");
}

// Run from a folder without UNZDLL.DLL while the current directory holds one.
void WithoutUnzdll() {
    HWND dialog = MainDialog();
    Scope scope("without UNZDLL.DLL");
    // main has already made PLANTED the current directory, so a null here means that the library
    // lying there was not picked up.
    CHECK(platform::SystemServices().OpenLibrary("UNZDLL.DLL") == nullptr);
    const std::string folder = g_scratch + "\\无库";
    MakeFolder(folder);
    std::string module = CodModule(70000, 4);
    WriteBytes(folder + "\\Big.cod", testing_support::MakeZip({{"Big.cod", module}, {"Big-1.cod", module + module}}, false));
    Choose(dialog, {Pick::Folder, folder});
    PressInName(dialog, VK_RETURN);
    ShownMessage shown = AnswerMessageBox(dialog);
    // A fixed English text in both languages, and so written out here instead of being taken from
    // the message tables.
    CHECK_EQ(shown.text, std::string("Must be initialized"));
    CHECK_EQ(shown.caption, std::string("Moltravik"));
    CHECK(NoMessageBoxOver(dialog));
    // The refusal has to come before anything is made on disk, so not even the folder for the
    // members may exist.
    CHECK(!Exists(folder + "\\Big"));
    CHECK(IsWindowVisible(dialog));
    PressInName(dialog, VK_ESCAPE);
    WaitUntilGone(dialog, "Escape to end the dialog");
}

// ---- the services, directly ----

std::string Listing(const std::string& folder) {
    // Puts the result and the text into one string for a single comparison. An empty folder gives
    // "read " and one that cannot be read gives "unread ", though both have no names.
    CodListing listing;
    bool read = ListCodFolder(platform::SystemServices(), folder, listing);
    return (read ? "read " : "unread ") + listing.text.bytes();
}

void CheckServices() {
    Scope scope("Win32 services");
    platform::Services& services = platform::SystemServices();
    const std::string folder = g_scratch + "\\services";
    MakeFolder(folder);
    WriteBytes(folder + "\\Mixed.CoD", "abc");
    WriteBytes(folder + "\\Notes.codx", "x");  // its 8.3 alias ends in .COD
    WriteBytes(folder + "\\readme.txt", "x");
    MakeFolder(folder + "\\dir.cod");
    {
        Scope listing("listing");
        // One name of the four may appear: the extension matches whatever its case, the spelling
        // is kept as it is on disk, and the .codx file, the text file and the folder stay out.
        CHECK_EQ(Listing(folder), std::string("read Mixed.CoD\r\n"));
        CHECK_EQ(Listing(folder + "\\readme.txt"), std::string("unread "));
        std::string deep = g_scratch + "\\";
        // Fills the folder path up to 253 bytes. With "\x.cod" it comes to 259, and the closing
        // null makes 260, which is MAX_PATH, the longest that still fits. SCRATCH has to be short
        // enough for the subtraction not to go below zero.
        deep.append(253 - deep.size(), 'd');
        MakeFolder(deep);
        WriteBytes(deep + "\\x.cod", "x");
        CHECK_EQ(Listing(deep), std::string("read x.cod\r\n"));
        // A single name may have at most 255 characters, so a folder of 300 cannot exist; it must
        // be reported as unread like any other missing folder.
        CHECK_EQ(Listing(deep + "\\" + std::string(300, 'e')), std::string("unread "));
    }
    platform::OpenedFolder opened(services, services.OpenFolder(folder));
    CHECK(opened.IsOpen());
    {
        Scope sizes("file sizes");
        uint64_t size = 0;
        CHECK(services.FileSize(opened.get(), "Mixed.CoD", size));
        CHECK_EQ(size, 3u);
        // The size variable still holds 3 from the call above, so for a folder and a missing file
        // it is the returned false that counts.
        CHECK(!services.FileSize(opened.get(), "dir.cod", size));
        CHECK(!services.FileSize(opened.get(), "missing.cod", size));
    }
    {
        Scope paths("absolute paths");
        // This moves the current directory of the whole process, and nothing moves it back. The
        // relative cases below resolve against it, and SCRATCH and ARTIFACTS have to be absolute
        // because later steps still use them.
        CHECK(services.ChangeDirectory(CString(folder)));
        CString current;
        CHECK(services.CurrentDirectory(current));
        CHECK_EQ(current.bytes(), folder);
        struct {
            const char* given;
            std::string absolute;
        } cases[] = {
            {"sub\\", folder + "\\sub"},
            {"sub\\.\\deeper\\", folder + "\\sub\\deeper"},
            {"sub/deeper", folder + "\\sub\\deeper"},
            {"sub\\\\deeper", folder + "\\sub\\deeper"},
            {"C:\\", "C:\\"},
        };
        // A closing backslash is dropped except after a drive, where it has a meaning: "C:" alone
        // stands for the current directory on that drive.
        for (const auto& c : cases) CHECK_EQ(services.AbsolutePath(c.given).bytes(), c.absolute);
        CHECK(services.OpenSubfolder(opened.get(), "Mixed.CoD") == platform::kNoFolder);
        CHECK(services.OpenSubfolder(opened.get(), "missing") == platform::kNoFolder);
    }
    {
        Scope replacing("writing beside the descriptor");
        WriteBytes(folder + "\\target.jad", "old");
        CString first;
        CString second;
        platform::FileHandle file = services.CreateTempFile(opened.get(), first);
        // The second file is made while the first is still open, so the service has to find a free
        // name and cannot hand out the same one twice.
        platform::FileHandle other = services.CreateTempFile(opened.get(), second);
        if (CHECK(file != platform::kNoFile && other != platform::kNoFile)) {
            CHECK(first != second);
            CHECK(Exists(folder + "\\" + first.bytes()));
            CHECK(services.WriteToFile(file, "new"));
            CHECK(services.CloseFile(file));
            CHECK(services.CloseFile(other));
            // Both files are closed by now, as Windows can refuse to rename a file that is still
            // open. The target already holds "old", so the rename must replace it, and the
            // temporary name must be gone afterwards.
            CHECK(services.RenameOver(opened.get(), first, "target.jad"));
            CHECK_EQ(ReadBytes(folder + "\\target.jad"), std::string("new"));
            CHECK(!Exists(folder + "\\" + first.bytes()));
            services.RemoveFile(opened.get(), second);
            CHECK(!Exists(folder + "\\" + second.bytes()));
        }
    }
    {
        Scope library("UNZDLL.DLL beside the program");
        platform::LibraryHandle unzip = services.OpenLibrary("UNZDLL.DLL");
        if (CHECK(unzip != nullptr)) {
            // The symbols are looked up before CloseLibrary, because addresses in a library are no
            // longer valid once it is unloaded.
            CHECK(services.LibrarySymbol(unzip, "UnzDllExec") != nullptr);
            CHECK(services.LibrarySymbol(unzip, "GetUnzDllVersion") != nullptr);
            services.CloseLibrary(unzip);
        }
    }
}

// ---- the compiled resources ----

void CheckResources(HINSTANCE module) {
    Scope scope("resources");
    const WORD chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // The dialogs and strings in both languages; the icon and the version
    // record once.
    struct {
        LPCSTR type;
        // For strings this is the number of a block and not of a string, as they are stored
        // sixteen to a block, counted from 1. String 57 would be in block 57 / 16 + 1 = 4, which
        // holds 48 to 63.
        unsigned id;
        bool inEnglish;
    } entries[] = {{RT_DIALOG, IDD_GENERATOR, true},
                   {RT_DIALOG, IDD_ABOUT, true},
                   {RT_STRING, IDS_ABOUT_MENU / 16 + 1, true},
                   {RT_GROUP_ICON, IDI_MAIN, false},
                   {RT_VERSION, 1, false}};
    for (const auto& entry : entries) {
        Scope entryScope("resource " + std::to_string(entry.id));
        CHECK(FindResourceExA(module, entry.type, MAKEINTRESOURCEA(entry.id), chinese) != nullptr);
        // Compared with the flag in both directions, so an English copy of the icon or version
        // record fails just as a missing English dialog does.
        CHECK_EQ(FindResourceExA(module, entry.type, MAKEINTRESOURCEA(entry.id), english) != nullptr, entry.inEnglish);
    }

    {
        Scope icon("icon group");
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDI_MAIN), RT_GROUP_ICON);
        // The pointer leads into the loaded module and needs no freeing. A group that was not
        // found becomes null and skips the checks below.
        const auto* group = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
        if (CHECK(group != nullptr)) {
            // The group: reserved, type 1, count; then 14 bytes an image.
            auto word = [&](size_t at) { return static_cast<unsigned>(group[at] | (group[at + 1] << 8)); };
            CHECK_EQ(word(2), 1u);
            if (CHECK_EQ(word(4), 2u)) {
                const unsigned sizes[] = {32, 16};
                for (size_t i = 0; i < 2; ++i) {
                    // The two entries start at 6 and 20. Within an entry, the bits a pixel stand
                    // at 6, so they are read at 12 and 26.
                    const BYTE* image = group + 6 + 14 * i;
                    CHECK_EQ(static_cast<unsigned>(image[0]), sizes[i]);
                    CHECK_EQ(static_cast<unsigned>(image[1]), sizes[i]);
                    CHECK_EQ(static_cast<unsigned>(image[2]), 16u);  // colours
                    CHECK_EQ(word(6 + 14 * i + 6), 4u);             // bits a pixel
                }
            }
        }
    }

    Scope version("version record");
    char path[MAX_PATH];
    GetModuleFileNameA(module, path, sizeof path);
    // A failed size query returns 0 and leaves the record empty, which the check below catches
    // before anything is read from it.
    std::string record(GetFileVersionInfoSizeA(path, nullptr), '\0');
    if (!CHECK(!record.empty() && GetFileVersionInfoA(path, 0, static_cast<DWORD>(record.size()), record.data())))
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The queries return pointers into record, so it must stay alive and unchanged until the last
    // comparison.
    if (CHECK(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length))) {
        // Each value holds two 16-bit parts, the higher one first: 0x00010000 is 1.0 and
        // 0x00000001 is 0.1, together version 1.0.0.1.
        CHECK_EQ(fixed->dwFileVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwFileVersionLS, 0x00000001u);
        CHECK_EQ(fixed->dwProductVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwProductVersionLS, 0x00000001u);
        CHECK_EQ(fixed->dwFileFlagsMask, 0x3Fu);
        CHECK_EQ(fixed->dwFileFlags, 0u);
        CHECK_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
        CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    }
    WORD* translation = nullptr;
    // A length of 4 means a single pair of language and code page. Further down, the same pair
    // makes up the key of the strings: 0x0804 and 1200, which is 04B0 in hexadecimal, give
    // 080404B0.
    if (CHECK(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length) &&
              length == 4)) {
        CHECK_EQ(translation[0], 0x0804);
        CHECK_EQ(translation[1], 1200);
    }
    struct {
        const char* name;
        const char* text;
    } strings[] = {
        {"CompanyName", ""},
        {"FileDescription", "Moltravik Microsoft 基础类应用程序"},
        {"FileVersion", MOLTRAVIK_VERSION_TEXT},
        {"InternalName", "Moltravik"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Moltravik.EXE"},
        {"ProductName", "Moltravik 应用程序"},
        {"ProductVersion", MOLTRAVIK_VERSION_TEXT},
    };
    for (const auto& entry : strings) {
        Scope entryScope(entry.name);
        char* text = nullptr;
        std::string key = std::string("\\StringFileInfo\\080404B0\\") + entry.name;
        if (CHECK(VerQueryValueA(record.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)))
            CHECK_EQ(std::string(text, strnlen(text, length)), std::string(entry.text));
    }
}

// ---- the runs ----

struct Session {
    // A struct around the function pointer, because the thread's argument is a data pointer and a
    // function pointer need not convert to one.
    void (*script)();
};

DWORD WINAPI RunDriver(LPVOID session) {
    static_cast<Session*>(session)->script();
    return 0;
}

// Runs the application as WinMain does, with the script in the user's place.
void RunSession(platform::WindowSystem& side, void (*script)()) {
    Session session{script};
    // The driver starts before the dialog exists, which is why each script begins by waiting for
    // it with MainDialog. The application itself stays on this thread, the one named to
    // SetInterfaceThread.
    HANDLE driver = CreateThread(nullptr, 0, RunDriver, &session, 0, nullptr);
    platform::RunApplication(side);
    // The driver reads session from this stack frame and shares the list of scopes with the main
    // thread, so this must not return while the driver still runs.
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
}

}  // namespace

int main(int argc, char** argv) {
    // With an argc of 0 there is no program name to skip; the smaller of argc and 1 keeps the
    // start from passing the end.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const bool withoutUnzdll = args.size() == 4 && args[1] == "--without-unzdll";
    const std::optional<platform::Language> expected =
        args.empty() ? std::nullopt : platform::LanguageNamed(args[0]);
    // Wrong usage ends with 2, apart from the 1 that Summary returns for failed checks.
    if (!expected || (!withoutUnzdll && args.size() != 3)) {
        std::fputs("usage: Moltravik.exe zh|en SCRATCH ARTIFACTS | zh|en --without-unzdll SCRATCH PLANTED\n", stderr);
        return 2;
    }
    g_languageName = args[0];
    // The flag moves SCRATCH one place along: it is args[1] in the normal run and args[2] behind
    // --without-unzdll.
    g_scratch = args[withoutUnzdll ? 2 : 1];
    {
        Scope scope("interface language");
        // WinMain's choice: the user's interface language must give the
        // language the run was started for.
        CHECK(platform::SystemLanguage() == *expected);
        // Set even when the check above fails, so that the rest of the run compares against one
        // known language. It has to come before the first look at the resources or messages.
        platform::SetCurrentLanguage(*expected);
    }
    {
        Scope scope("code page");
        // The manifest makes every A function speak UTF-8, whatever the system's settings.
        CHECK_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    }

    // Both calls belong on this thread, which will run the dialogs: a window's messages go to the
    // thread that made it, so the marker waits in the same queue as the dialog's own messages.
    SetInterfaceThread(GetCurrentThreadId());
    MakeMarkerWindow();
    HINSTANCE module = GetModuleHandleA(nullptr);
    g_mainIcon = LoadIconA(module, MAKEINTRESOURCEA(IDI_MAIN));
    platform::Win32WindowSystem side(module);
    // Has to be in place before the first session; from then on the browse button is answered by
    // g_browser and no shell window opens for the driver to handle.
    side.showFolderBrowser = [](BROWSEINFOA& info) { return g_browser.Answer(info); };

    if (withoutUnzdll) {
        SetCurrentDirectoryA(args[3].c_str());
        RunSession(side, WithoutUnzdll);
    } else {
        g_artifacts = args[2];
        // The resources and services are checked on this thread before any driver exists, so their
        // scopes cannot mix with those of a script. Road comes last because it counts on an unused
        // folder browser.
        CheckResources(module);
        CheckServices();
        RunSession(side, StartAndLayout);
        RunSession(side, CloseBox);
        RunSession(side, Road);
    }
    return Summary();
}
