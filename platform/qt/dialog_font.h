// The font of a dialog template and the base units it gives the layout.
#pragma once

#include <QFont>

#include "platform/qt/dialog_units.h"

namespace platform {

struct DialogFont {
    QFont font;
    BaseUnits units;
};

// The template's face, or the first installed of SimSun and the WenQuanYi
// faces, at pointSize on a screen of logicalDpi, in whole pixels as Windows
// sizes it.
DialogFont ChooseDialogFont(const char* faceName, int pointSize, int logicalDpi);

}  // namespace platform
