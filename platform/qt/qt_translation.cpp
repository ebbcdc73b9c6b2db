#include "platform/qt/qt_translation.h"

#include <QCoreApplication>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/language.h"

namespace platform {
namespace {

// The translator's English as UTF-8, by Chinese text. A text's English
// stays put once given, as callers keep the pointer for the rest of the
// run; the one translation file gives the same English each time.
const char* TranslatedUtf8(const char* chinese) {
    static std::mutex guard;
    static std::unordered_map<std::string, std::string> english;
    std::lock_guard<std::mutex> lock(guard);
    auto found = english.find(chinese);
    if (found == english.end()) found = english.emplace(chinese, Translated(chinese).toStdString()).first;
    return found->second.c_str();
}

}  // namespace

QString TranslationFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/translations"); }

QString Translated(const char* chinese) { return QCoreApplication::translate(kTranslationContext, chinese); }

bool InstallEnglishTranslation(QTranslator& translator) {
    if (!translator.load(QString::fromLatin1(kEnglishTranslation), TranslationFolder())) return false;
    if (!QCoreApplication::installTranslator(&translator)) return false;
    SetEnglishSource(TranslatedUtf8);
    return true;
}

void RemoveEnglishTranslation(QTranslator& translator) {
    SetEnglishSource(nullptr);
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace platform
