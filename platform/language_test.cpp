/*
 * Checks how a language is chosen from environment variables, Windows ids and option words, and
 * how texts follow that choice. The environment cases feed LanguageOfEnvironment from a map, so
 * the real environment plays no part. The last two tests change the process-wide language and
 * English source and put both back at their end, because other tests rely on the starting state.
 */
#include "platform/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace platform {
namespace {

struct EnvironmentCase {
    // A name missing from the map stands for an unset variable, which differs from one that is
    // present but empty.
    std::map<std::string, std::string> variables;
    Language expected;
};

TEST(LanguageTest, EnvironmentNamesEnglishBeforeChineseForEnglish) {
    // The cases cover the order of precedence as well as the names. "fr:de" names neither
    // language, so LANG decides; "::en" has two empty entries that are passed over; LC_ALL set to
    // "C" ends the search with Chinese although LANG names English, while an empty LC_ALL lets
    // LC_MESSAGES decide.
    const EnvironmentCase cases[] = {
        {{}, Language::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "en"}}, Language::English},
        {{{"LANG", "en_GB@euro"}}, Language::English},
        {{{"LANG", "zh_CN.UTF-8"}}, Language::Chinese},
        {{{"LANG", "C.UTF-8"}}, Language::Chinese},
        {{{"LANG", "C"}}, Language::Chinese},
        {{{"LANG", "POSIX"}}, Language::Chinese},
        {{{"LANG", "fr_FR.UTF-8"}}, Language::Chinese},
        {{{"LANG", "eng"}}, Language::Chinese},
        {{{"LANG", ""}}, Language::Chinese},
        {{{"LANGUAGE", "en"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, Language::Chinese},
        {{{"LANGUAGE", "fr:en_GB:zh"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANGUAGE", "::en"}}, Language::English},
        {{{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Language::Chinese},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, Language::Chinese},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}}, Language::English},
    };
    for (const EnvironmentCase& example : cases) {
        std::string shown;
        for (const auto& [name, value] : example.variables) shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        // The returned pointer belongs to the map in example, which outlives the call.
        Language chosen = LanguageOfEnvironment([&](const char* name) -> const char* {
            auto found = example.variables.find(name);
            return found == example.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(chosen, example.expected);
    }
}

TEST(LanguageTest, WindowsUiLanguageEnglishOnlyForEnglish) {
    // Two English ids with different regional bits show that only the primary language counts:
    // 0x0409 and 0x0809 both reduce to 0x009.
    const std::pair<uint16_t, Language> cases[] = {
        {0x0409, Language::English},  // English (United States)
        {0x0809, Language::English},  // English (United Kingdom)
        {0x0804, Language::Chinese},  // Chinese (Simplified)
        {0x0404, Language::Chinese},  // Chinese (Traditional)
        {0x0407, Language::Chinese},  // German
        {0x0000, Language::Chinese},
    };
    for (auto [languageId, expected] : cases) {
        SCOPED_TRACE(languageId);
        EXPECT_EQ(LanguageOfWindowsLanguageId(languageId), expected);
    }
}

TEST(LanguageTest, NamesAndTextsFollowTheChoice) {
    EXPECT_EQ(LanguageNamed("zh"), Language::Chinese);
    EXPECT_EQ(LanguageNamed("en"), Language::English);
    EXPECT_EQ(LanguageNamed("EN"), std::nullopt);
    EXPECT_EQ(LanguageNamed(""), std::nullopt);

    constexpr Text kExit = {"退 出", "Exit"};
    // Holds only while no earlier test has left another language set.
    EXPECT_EQ(CurrentLanguage(), Language::Chinese);
    // The macro takes a const char*, so kExit is converted through Text::Get and shows the
    // language current at that moment.
    EXPECT_STREQ(kExit, "退 出");
    SetCurrentLanguage(Language::English);
    EXPECT_STREQ(kExit, "Exit");
    SetCurrentLanguage(Language::Chinese);
}

// A face's translator gives the English; Chinese stays the text's own.
TEST(LanguageTest, EnglishComesFromTheEnglishSourceWhenSet) {
    constexpr Text kExit = {"退 出", "Exit"};
    SetEnglishSource([](const char* chinese) { return std::string_view(chinese) == "退 出" ? "Quit" : "?"; });
    // The source is already set, but it is asked only when the current language is English.
    EXPECT_STREQ(kExit, "退 出");
    SetCurrentLanguage(Language::English);
    EXPECT_STREQ(kExit, "Quit");
    // In reads the stored pair directly and so bypasses the source, unlike the conversion above.
    EXPECT_STREQ(kExit.In(Language::English), "Exit");
    SetEnglishSource(nullptr);
    EXPECT_STREQ(kExit, "Exit");
    SetCurrentLanguage(Language::Chinese);
}

}  // namespace
}  // namespace platform
