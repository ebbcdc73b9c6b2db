// Dialog units to pixels, as Windows lays out a dialog template: the base
// units come from the dialog's font, and each coordinate scales on its own.
#pragma once

#include <cstdint>

namespace platform {

struct BaseUnits {
    int x;  // average character width, in pixels
    int y;  // character height, in pixels
};

struct PixelRect {
    int x, y, cx, cy;
};

// number * numerator / denominator, rounded to the nearest integer with
// halves away from zero; -1 when the denominator is 0 or the result does
// not fit in an int.
int MulDiv(int number, int numerator, int denominator);

// From the width of the 52 letters A-Z a-z and the font's height (ascent
// plus descent), both in pixels.
BaseUnits BaseUnitsOf(int alphabetWidth, int fontHeight);

// x and cx in quarters of the base width, y and cy in eighths of the base height.
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units);

}  // namespace platform
