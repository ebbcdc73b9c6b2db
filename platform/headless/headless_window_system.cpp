/*
 * Runs dialogs without a screen: RunModal builds a window over the dialog's template, lets
 * onDialogOpen play the user and returns the result once the window has ended. User actions become
 * messages to the dialog's OnWndMsg, and the dialog's answers come back through the Window
 * overrides. Control texts, icons and menu items live in the window object, so they are gone when
 * RunModal returns.
 */
#include "platform/headless/headless_window_system.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int kIconSize = 32;

// Icons of the headless side are tokens: one distinct address per icon id.
HICON IconToken(const int& id) { return reinterpret_cast<HICON>(const_cast<int*>(&id)); }

}  // namespace

HeadlessWindow::HeadlessWindow(const DialogTemplate& layout, CDialog& dialog)
    : m_layout(layout), m_dialog(dialog) {
    // With a repeated id the last control's text is kept here, while FindControl returns the first
    // control.
    for (const ControlTemplate& control : layout.controls) m_texts[control.id] = control.text;
}

const ControlTemplate* HeadlessWindow::FindControl(int id) const {
    auto found = std::find_if(m_layout.controls.begin(), m_layout.controls.end(),
                              [id](const ControlTemplate& control) { return control.id == id; });
    return found == m_layout.controls.end() ? nullptr : &*found;
}

bool HeadlessWindow::Type(int id, const CString& text) {
    const ControlTemplate* control = FindControl(id);
    if (!m_open || !control || std::string_view(control->windowClass) != "Edit") return false;
    if (control->style & ES_READONLY) return false;
    m_texts[id] = text;
    return true;
}

void HeadlessWindow::Click(int id) {
    if (!m_open) return;
    LRESULT result;
    // The id isn't checked against the layout, so commands that have no control can be sent too.
    m_dialog.OnWndMsg(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), 0, &result);
}

void HeadlessWindow::SysCommand(UINT nID, LPARAM lParam) {
    if (!m_open) return;
    // A handler may send another system command while this one runs; restoring the outer value
    // lets a later Default act on the right one.
    UINT outer = m_sysCommand;
    m_sysCommand = nID;
    LRESULT result;
    if (!m_dialog.OnWndMsg(WM_SYSCOMMAND, nID, lParam, &result)) Default();
    m_sysCommand = outer;
}

CString HeadlessWindow::GetItemText(int id) const {
    auto found = m_texts.find(id);
    return found == m_texts.end() ? CString() : found->second;
}

void HeadlessWindow::SetItemText(int id, const CString& text) {
    if (FindControl(id)) m_texts[id] = text;
}

void HeadlessWindow::End(int result) {
    m_open = false;
    m_result = result;
}

LRESULT HeadlessWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETICON) {
        // Icons are kept here and never reach the message map. The caller gets the previous icon
        // back, null the first time.
        HICON& slot = wParam == ICON_BIG ? m_bigIcon : m_smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    LRESULT result = 0;
    m_dialog.OnWndMsg(message, wParam, lParam, &result);
    return result;
}

HMENU HeadlessWindow::SystemMenu() { return reinterpret_cast<HMENU>(&m_systemMenu); }

// The handle is the address of a window's item vector, so only a value that came from SystemMenu
// may be cast back.
std::vector<MenuItem>& HeadlessWindow::MenuOf(HMENU menu) { return *reinterpret_cast<std::vector<MenuItem>*>(menu); }

RECT HeadlessWindow::ClientRect() const { return RECT{0, 0, m_layout.cx, m_layout.cy}; }

// Outside a system command m_sysCommand is 0 and nothing happens. The low four bits are masked
// off, so 0xF063 still counts as SC_CLOSE, 0xF060.
LRESULT HeadlessWindow::Default() {
    // The close entry of the system menu closes the dialog as Escape does.
    if ((m_sysCommand & 0xFFF0) == SC_CLOSE) Click(IDCANCEL);
    return 0;
}

HeadlessWindowSystem::HeadlessWindowSystem(const ResourceTable& resources, CString applicationName)
    : m_resources(resources), m_applicationName(std::move(applicationName)) {}

// Returns -1 when the template is missing, and also when the dialog refuses to close, since
// m_result then keeps its starting value. OnInitDialog may already end the dialog, in which case
// onDialogOpen is skipped.
int HeadlessWindowSystem::RunModal(CDialog& dialog) {
    const DialogTemplate* layout = m_resources.FindDialog(static_cast<int>(dialog.m_nIDTemplate));
    if (!layout) return -1;
    HeadlessWindow window(*layout, dialog);
    dialog.m_pWindow = &window;
    m_open.push_back(&window);
    dialog.OnInitDialog();
    if (onDialogOpen && window.IsOpen()) onDialogOpen(window);
    if (window.IsOpen()) window.SysCommand(SC_CLOSE);
    m_open.pop_back();
    // window is a local object, so the dialog must let go of it before this returns.
    dialog.m_pWindow = nullptr;
    return window.Result();
}

void HeadlessWindowSystem::ShowMessageBox(const CString& text, const CString& caption, UINT) {
    if (onMessageBox) onMessageBox(text, caption);
}

bool HeadlessWindowSystem::BrowseForFolder(const CString& title, CString& folder) {
    return onBrowseForFolder && onBrowseForFolder(title, folder);
}

bool HeadlessWindowSystem::AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) {
    for (HeadlessWindow* window : m_open) {
        if (window->SystemMenu() == menu) {
            window->MenuOf(menu).push_back({flags, id, text ? text : ""});
            return true;
        }
    }
    return false;
}

HICON HeadlessWindowSystem::LoadIconResource(int id) {
    // Bound by reference because the token is the element's own address, which stays the same from
    // one call to the next.
    for (const int& icon : m_resources.icons) {
        if (icon == id) return IconToken(icon);
    }
    return nullptr;
}

bool HeadlessWindowSystem::LoadStringResource(unsigned id, CString& text) {
    const char* found = m_resources.FindString(id);
    if (!found) return false;
    text = found;
    return true;
}

int HeadlessWindowSystem::SystemMetric(int index) {
    return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0;
}

}  // namespace platform
