// The command line of a child, split back as the Microsoft C run time
// splits it (the rules of CommandLineToArgvW).
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

namespace {

using platform::WindowsCommandLine;

// The run time's rules for the words after the program's name.
std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> words;
    // The search starts at 1 to step over the opening quote, and relies on the program path
    // holding no quote itself.
    size_t at = line.find('"', 1) + 1;  // past the quoted program
    for (;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) return words;
        std::string word;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
            // Backslashes are counted before they are judged, because their meaning depends on
            // whether a quote comes next.
            size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') {
                ++backslashes;
                ++at;
            }
            if (at < line.size() && line[at] == '"') {
                word.append(backslashes / 2, '\\');
                // Three backslashes and a quote give one backslash and a literal quote; two and a
                // quote give one backslash, and the quote opens or closes the quoting.
                if (backslashes % 2 == 1) {
                    word += '"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    // Two quotes inside a quoted stretch stand for one, and the quoting stays on.
                    word += '"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                word.append(backslashes, '\\');
                // A blank outside quotes is left in place, so that the loop's condition ends the
                // word there.
                if (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) word += line[at++];
            }
        }
        // Pushed even when empty, so that a pair of quotes comes back as an empty argument.
        words.push_back(word);
    }
}

TEST(WindowsCommandLine, EveryArgumentComesBackAsItWas) {
    const std::vector<std::vector<std::string>> cases = {
        {"batch-worker", "--lang", "en"},
        {""},
        {"two words", "tab\there"},
        {"say \"hi\""},
        {"C:\\Program Files\\"},
        {"trailing\\\\"},
        {"\\\"", "a\\\\\"b"},
        {"C:\\plain\\path"},
        {"中文 目录"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string line = WindowsCommandLine("C:\\Program Files\\Moltravik\\jadgen.exe", arguments);
        EXPECT_TRUE(line.starts_with("\"C:\\Program Files\\Moltravik\\jadgen.exe\" ")) << line;
        EXPECT_EQ(SplitArguments(line), arguments) << line;
    }
}

TEST(WindowsCommandLine, PlainWordsStayBare) {
    // The backslashes in C:\a\b stay single, as no quote follows them.
    EXPECT_EQ(WindowsCommandLine("p.exe", {"batch-worker", "--sha1", "C:\\a\\b"}),
              "\"p.exe\" batch-worker --sha1 C:\\a\\b");
}

}  // namespace
