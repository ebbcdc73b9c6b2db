/*
 * Scales dialog units to pixels in integer arithmetic, with rounding like that of Windows.
 */
#include "platform/qt/dialog_units.h"

#include <limits>

namespace platform {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t magnitude = product < 0 ? -product : product;
    int64_t divisor = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
    // Adding half the divisor rounds halves up: 7 * 6 / 4 gives (42 + 2) / 4 = 11. The sign is put
    // back afterwards, so -7 gives -11.
    int64_t rounded = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0)) rounded = -rounded;
    if (rounded > std::numeric_limits<int>::max() || rounded < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(rounded);
}

// A width of 312 gives 312 / 26 = 12, then 13 / 2 = 6.
BaseUnits BaseUnitsOf(int alphabetWidth, int fontHeight) { return {(alphabetWidth / 26 + 1) / 2, fontHeight}; }

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units) {
    return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8)};
}

}  // namespace platform
