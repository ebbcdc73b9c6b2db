#include "platform/qt/dialog_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

namespace platform {
namespace {

// "宋体" is SimSun. Of the WenQuanYi faces, Zen Hei Sharp comes first: its
// bitmap strikes give the same base units as SimSun at 9 pt on 96 DPI
// (6 x 12), so a dialog keeps the proportions it was drawn with.
constexpr const char* kFallbackFaces[] = {"SimSun", "WenQuanYi Zen Hei Sharp", "WenQuanYi Zen Hei",
                                          "WenQuanYi Micro Hei"};

// The letters whose average width is the horizontal base unit.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

QString InstalledFace(const char* faceName) {
    QString face = QString::fromUtf8(faceName);
    if (QFontDatabase::hasFamily(face)) return face;
    for (const char* fallback : kFallbackFaces) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(fallback))) return QString::fromLatin1(fallback);
    }
    return face;
}

}  // namespace

DialogFont ChooseDialogFont(const char* faceName, int pointSize, int logicalDpi) {
    QFont font = QGuiApplication::font();
    font.setFamily(InstalledFace(faceName));
    font.setPixelSize(MulDiv(pointSize, logicalDpi, 72));
    // GDI advances by whole pixels and does not kern: text then takes the
    // width that the layout was drawn for.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    QFontMetrics metrics(font);
    return {font, BaseUnitsOf(metrics.horizontalAdvance(QLatin1String(kAlphabet)), metrics.height())};
}

}  // namespace platform
