// Writes the Qt side's translation source (.ts) from the program's own
// catalogues: every text of the resource script, of Generate's messages and
// of the Qt side, the Chinese as the source and the English as its
// translation. The catalogues stay the one home of both languages; the .ts
// in the repository is this program's output, and lrelease makes the .qm
// from it.
//
//   write_ts FILE           writes the .ts
//   write_ts --check FILE   fails when FILE is not what the catalogues give
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/resources.h"
#include "jad/messages.h"
#include "platform/qt/qt_texts.h"
#include "platform/qt/qt_translation.h"

namespace {

using platform::Language;

struct Pair {
    std::string chinese;
    std::string english;
};

class Catalogue {
public:
    // Each Chinese text once; the same Chinese with a second English could
    // not be told apart by the translator, so it is an error.
    void Add(std::string_view chinese, std::string_view english) {
        if (chinese.empty() && english.empty()) return;
        auto [known, added] = m_english.emplace(chinese, english);
        if (added) {
            m_pairs.push_back({std::string(chinese), std::string(english)});
        } else if (known->second != english) {
            m_conflicts.push_back(std::string(chinese));
        }
    }
    const std::vector<Pair>& Pairs() const { return m_pairs; }
    const std::vector<std::string>& Conflicts() const { return m_conflicts; }

private:
    std::map<std::string, std::string, std::less<>> m_english;
    std::vector<Pair> m_pairs;
    std::vector<std::string> m_conflicts;
};

// The two halves of the resource script side by side: the same dialogs,
// controls and strings in the same order.
void AddResources(Catalogue& catalogue) {
    const platform::ResourceTable& chinese = app::Resources(Language::Chinese);
    const platform::ResourceTable& english = app::Resources(Language::English);
    for (size_t d = 0; d < chinese.dialogs.size(); ++d) {
        const platform::DialogTemplate& zh = chinese.dialogs[d];
        const platform::DialogTemplate& en = english.dialogs[d];
        catalogue.Add(zh.caption, en.caption);
        for (size_t c = 0; c < zh.controls.size(); ++c) catalogue.Add(zh.controls[c].text, en.controls[c].text);
    }
    for (size_t s = 0; s < chinese.strings.size(); ++s) catalogue.Add(chinese.strings[s].text, english.strings[s].text);
}

// Text for XML character data. A CR would reach the reader as a LF, so it
// goes as a reference.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#xd;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string TranslationSource(const Catalogue& catalogue) {
    std::ostringstream ts;
    ts << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<!DOCTYPE TS>\n"
          "<!-- Written by tools/write_ts.cpp from the program's catalogues: change those, not this file. -->\n"
          "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"zh_CN\">\n"
          "<context>\n"
          "    <name>"
       << platform::kTranslationContext << "</name>\n";
    for (const Pair& pair : catalogue.Pairs()) {
        ts << "    <message>\n"
              "        <source>"
           << Escaped(pair.chinese)
           << "</source>\n"
              "        <translation>"
           << Escaped(pair.english)
           << "</translation>\n"
              "    </message>\n";
    }
    ts << "</context>\n</TS>\n";
    return ts.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: write_ts FILE | write_ts --check FILE\n";
        return 2;
    }
    const char* path = argv[argc - 1];

    Catalogue catalogue;
    AddResources(catalogue);
#define MOLTRAVIK_ADD_TEXT(name, chinese, english) catalogue.Add(chinese, english);
    MOLTRAVIK_GENERATE_MESSAGES(MOLTRAVIK_ADD_TEXT)
    MOLTRAVIK_QT_TEXTS(MOLTRAVIK_ADD_TEXT)
#undef MOLTRAVIK_ADD_TEXT
    for (const std::string& chinese : catalogue.Conflicts())
        std::cerr << "write_ts: \"" << chinese << "\" has two different English texts\n";
    if (!catalogue.Conflicts().empty()) return 1;
    const std::string wanted = TranslationSource(catalogue);

    if (check) {
        std::ifstream file(path, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (committed == wanted) return 0;
        std::cerr << "write_ts: " << path << " is not what the catalogues give; rebuild the target "
                  << "update_translations and commit the file\n";
        return 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << wanted;
    file.close();
    if (!file) {
        std::cerr << "write_ts: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
