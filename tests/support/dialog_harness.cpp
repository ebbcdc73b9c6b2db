/*
 * Drives the dialog without a user. The constructor hooks message boxes and folder prompts and
 * installs the window system; Run then opens a dialog and hands it to a script. Browser answers
 * must be queued before the script asks for them. The destructor leaves no window system current.
 */
#include "tests/support/dialog_harness.h"

#include "app/resources.h"

namespace testing_support {

DialogHarness::DialogHarness(platform::Services& servicesToUse)
    : side(app::Resources(), "moltravik-test"), services(servicesToUse) {
    side.onMessageBox = [this](const CString& text, const CString& caption) {
        messages.push_back(text.bytes());
        captions.push_back(caption.bytes());
    };
    side.onBrowseForFolder = [this](const CString& title, CString& folder) {
        browserTitles.push_back(title.bytes());
        // An empty queue cancels just as nullopt does, but nullopt also uses up its place.
        if (browserAnswers.empty()) return false;
        std::optional<std::string> answer = browserAnswers.front();
        browserAnswers.pop_front();
        if (!answer) return false;
        folder = *answer;
        return true;
    };
    platform::SetCurrentWindowSystem(&side);
}

DialogHarness::~DialogHarness() { platform::SetCurrentWindowSystem(nullptr); }

void DialogHarness::Run(const std::function<void(platform::HeadlessWindow&, CGeneratorDlg&)>& script) {
    CGeneratorDlg dialog(services);
    side.onDialogOpen = [&](platform::HeadlessWindow& window) {
        if (&window.Dialog() == &dialog) script(window, dialog);
    };
    dialog.DoModal();
    // The handler holds references to this call's dialog and script, so it must not outlive them.
    side.onDialogOpen = nullptr;
}

void DialogHarness::ChooseAndGenerate(const std::string& folder) {
    browserAnswers.push_back(folder);
    Run([](platform::HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        window.Click(IDOK);
    });
}

}  // namespace testing_support
