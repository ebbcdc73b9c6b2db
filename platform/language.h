// The two languages of the program's texts, which one a run shows, and the
// texts themselves as Chinese and English side by side. Chinese is the
// program's own language: every text is written in Chinese first, and
// Chinese is shown unless the user's settings name English before it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

enum class Language { Chinese, English };

// One text in both languages. Texts are UTF-8.
struct Text {
    const char* chinese;
    const char* english;

    const char* In(Language language) const { return language == Language::English ? english : chinese; }
    // In the language of this run; in English from the English source when
    // one is set.
    const char* Get() const;
    operator const char*() const { return Get(); }
};

// "zh" or "en" as jadgen's --lang takes them; nullopt for any other word.
std::optional<Language> LanguageNamed(std::string_view name);

// The language of the POSIX locale settings. LANGUAGE is a list of locale
// names separated by ':': its first entry that names English ("en",
// "en_US.UTF-8") or Chinese ("zh_CN") decides. When it names neither, the
// locale of messages decides: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty; English when it names English, Chinese for anything
// else (Chinese, C, POSIX, another language, nothing set). `variable` gives
// the variable's value, or null when it is unset.
Language LanguageOfEnvironment(const std::function<const char*(const char* name)>& variable);

// The language of a Windows language id (GetUserDefaultUILanguage): English
// for any English (primary language 0x09), Chinese for everything else.
Language LanguageOfWindowsLanguageId(uint16_t languageId);

// The user's language on this system: the locale settings above on POSIX
// systems, the user's interface language on Windows.
Language SystemLanguage();

// The language of this run: Chinese until set.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

// Where a face with translation machinery of its own takes the English of
// every text from: given the Chinese, the English, kept for the rest of the
// run. It may be called from any thread. Null (the start) leaves each text
// its own English.
using EnglishSource = const char* (*)(const char* chinese);
void SetEnglishSource(EnglishSource source);

}  // namespace platform
