/*
 * Picks a language from locale settings or a Windows language id and hands out texts in the
 * current one. The choice and the English source are process-wide atomics that Text::Get reads on
 * each call, so a change shows in texts fetched afterwards.
 */
#include "platform/language.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<Language> g_language{Language::Chinese};
std::atomic<EnglishSource> g_englishSource{nullptr};

// The language a locale name ("en_GB.UTF-8", "zh", "C") names, if English or Chinese.
std::optional<Language> LanguageOfLocale(std::string_view locale) {
    // The whole part before the first separator must match: "en_GB.UTF-8" gives "en", while "eng"
    // names neither language.
    std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    if (code == "en") return Language::English;
    if (code == "zh") return Language::Chinese;
    return std::nullopt;
}

}  // namespace

const char* Text::Get() const {
    if (CurrentLanguage() == Language::English) {
        if (EnglishSource source = g_englishSource.load(std::memory_order_acquire)) return source(chinese);
    }
    return In(CurrentLanguage());
}

std::optional<Language> LanguageNamed(std::string_view name) {
    if (name == "zh") return Language::Chinese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

Language LanguageOfEnvironment(const std::function<const char*(const char* name)>& variable) {
    if (const char* list = variable("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            if (std::optional<Language> named = LanguageOfLocale(rest.substr(0, colon))) return *named;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* locale = variable(name);
        if (locale && *locale) return LanguageOfLocale(locale).value_or(Language::Chinese);
    }
    return Language::Chinese;
}

Language LanguageOfWindowsLanguageId(uint16_t languageId) {
    constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
    constexpr uint16_t kEnglish = 0x09;
    // The mask drops the regional bits: 0x0809 becomes 0x009, English, while 0x0804 becomes 0x004
    // and falls to Chinese.
    return (languageId & kPrimaryLanguageMask) == kEnglish ? Language::English : Language::Chinese;
}

Language CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }
void SetCurrentLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }
// Release pairs with the acquire in Text::Get, so a thread that sees the new pointer also sees
// what was written before it was set.
void SetEnglishSource(EnglishSource source) { g_englishSource.store(source, std::memory_order_release); }

}  // namespace platform
