// The Qt side's English: Qt's own translator, loaded from the program's
// translation file, whose source texts are the Chinese ones.
#pragma once

#include <QString>
#include <QTranslator>

namespace platform {

// The context of every text in the program's translation files.
inline constexpr char kTranslationContext[] = "Moltravik";

// The translation file's folder, "translations" beside the program, and
// the file's base name there.
QString TranslationFolder();
inline constexpr char kEnglishTranslation[] = "moltravik_en";

// The Chinese text as the application's translators render it: the
// English while the English translation is installed, the Chinese itself
// otherwise.
QString Translated(const char* chinese);

// Loads the English translation from TranslationFolder(), installs it in
// the application and makes it the English of every text of the program
// (SetEnglishSource). False, with nothing changed, when it cannot be loaded.
bool InstallEnglishTranslation(QTranslator& translator);
// Undoes InstallEnglishTranslation.
void RemoveEnglishTranslation(QTranslator& translator);

}  // namespace platform
