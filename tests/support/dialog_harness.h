#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/generator_dlg.h"
#include "platform/headless/headless_window_system.h"

namespace testing_support {

// Runs the main dialog on the headless side, with a script in the user's
// place, and records the message boxes it shows.
class DialogHarness {
public:
    explicit DialogHarness(platform::Services& services = platform::SystemServices());
    ~DialogHarness();
    DialogHarness(const DialogHarness&) = delete;
    DialogHarness& operator=(const DialogHarness&) = delete;

    // The folder browser's next answers, in order; nullopt cancels.
    std::deque<std::optional<std::string>> browserAnswers;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<std::string> browserTitles;

    platform::HeadlessWindowSystem side;
    platform::Services& services;

    // Runs the dialog modally; the script acts while it is open.
    void Run(const std::function<void(platform::HeadlessWindow&, CGeneratorDlg&)>& script);

    // Chooses `folder` through "..." and presses "生成Jad".
    void ChooseAndGenerate(const std::string& folder);
};

}  // namespace testing_support
