#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jad/generate_sink.h"
#include "jad/messages.h"

// The dialog's messages, from their one home, for the tests to expect.
namespace testing_support::messages {

using namespace ::messages;

// The success message for the folder, in the language given.
inline std::string Success(const std::string& folder, platform::Language language = platform::CurrentLanguage()) {
    const std::string_view format = kSucceededFormat.In(language);
    const size_t at = format.find("%s");
    return std::string(format.substr(0, at)) + folder + std::string(format.substr(at + 2));
}

// A sink for Generate called without a dialog: what it would show, in order.
class ShownMessages final : public GenerateSink {
public:
    void ShowMessage(const CString& text, MessageKind) override { shown.push_back(text.bytes()); }
    void EndWaitCursor() override {}
    std::vector<std::string> shown;
};

}  // namespace testing_support::messages
