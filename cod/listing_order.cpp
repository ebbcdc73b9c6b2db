#include "cod/listing_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// Units FIRST, FIRST + STEP, ... up to LAST upcase to unit + DELTA.
struct UpcaseRun {
    char16_t first;
    char16_t last;
    int32_t step;
    int32_t delta;
};

constexpr UpcaseRun kUpcaseRuns[] = {
#include "cod/upcase_table.inc"
};

// The runs spread into a two-level table, so that a unit upcases in two
// lookups: a page for each high byte, pages where nothing moves shared.
constexpr size_t kPageCount = [] {
    std::array<bool, 0x100> moves{};
    for (const UpcaseRun& run : kUpcaseRuns) {
        for (int32_t unit = run.first; unit <= run.last; unit += run.step) moves[static_cast<size_t>(unit >> 8)] = true;
    }
    return 1 + static_cast<size_t>(std::count(moves.begin(), moves.end(), true));
}();

struct UpcaseTable {
    std::array<uint8_t, 0x100> pageOfHighByte{};
    // What each unit adds to become its uppercase, modulo 0x10000; page 0
    // is the one where nothing moves.
    std::array<std::array<char16_t, 0x100>, kPageCount> pages{};
};

constexpr UpcaseTable kUpcaseTable = [] {
    UpcaseTable table{};
    uint8_t nextPage = 1;
    for (const UpcaseRun& run : kUpcaseRuns) {
        for (int32_t unit = run.first; unit <= run.last; unit += run.step) {
            uint8_t& page = table.pageOfHighByte[static_cast<size_t>(unit >> 8)];
            if (page == 0) page = nextPage++;
            table.pages[page][static_cast<size_t>(unit & 0xFF)] = static_cast<char16_t>(run.delta);
        }
    }
    return table;
}();

char16_t Upcase(char16_t unit) {
    const char16_t add = kUpcaseTable.pages[kUpcaseTable.pageOfHighByte[unit >> 8]][unit & 0xFF];
    return static_cast<char16_t>(unit + add);
}

unsigned char UpperAscii(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch; }

unsigned char ByteAt(std::string_view text, size_t index) { return static_cast<unsigned char>(text[index]); }

// The length of the UTF-8 sequence that starts the text, or 0 when there is
// none: overlong forms, surrogates and values past U+10FFFF are not UTF-8.
size_t Utf8SequenceLength(std::string_view text) {
    const unsigned char lead = ByteAt(text, 0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || ByteAt(text, 1) < secondLow || ByteAt(text, 1) > secondHigh) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (ByteAt(text, i) < 0x80 || ByteAt(text, i) > 0xBF) return 0;
    }
    return length;
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (ByteAt(text, i) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// A name's sort units one at a time, then kEnd, which is below every unit.
class SortUnits {
public:
    static constexpr int32_t kEnd = -1;

    SortUnits(std::string_view name, bool utf8) : rest_(name), utf8_(utf8) {}

    int32_t Next() {
        if (pendingLowSurrogate_ != 0) return std::exchange(pendingLowSurrogate_, char16_t{0});
        if (rest_.empty()) return kEnd;
        const unsigned char lead = ByteAt(rest_, 0);
        if (!utf8_ || lead < 0x80) {
            rest_.remove_prefix(1);
            return UpperAscii(lead);
        }
        const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t codePoint = lead & (0x7Fu >> length);
        for (size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (ByteAt(rest_, i) & 0x3Fu);
        rest_.remove_prefix(length);
        if (codePoint < 0x10000) return Upcase(static_cast<char16_t>(codePoint));
        codePoint -= 0x10000;
        pendingLowSurrogate_ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        return static_cast<int32_t>(0xD800 + (codePoint >> 10));
    }

private:
    std::string_view rest_;
    bool utf8_;
    char16_t pendingLowSurrogate_ = 0;
};

bool IsContinuationAt(std::string_view text, size_t index) {
    return index < text.size() && (ByteAt(text, index) & 0xC0) == 0x80;
}

// The full rule on the names from `start` on. The bytes before are ASCII
// and alike after upcasing, so the units before are equal, and whether a
// name is UTF-8 is decided by its rest.
bool LessFromNonAscii(std::string_view a, std::string_view b, size_t start) {
    std::string_view restA = a.substr(start), restB = b.substr(start);
    const bool utf8A = IsUtf8(restA), utf8B = IsUtf8(restB);
    if (utf8A == utf8B) {
        // Alike bytes read alike: skip them, back to where a character starts.
        size_t same = static_cast<size_t>(std::mismatch(restA.begin(), restA.end(), restB.begin(), restB.end()).first -
                                          restA.begin());
        while (utf8A && same > 0 && (IsContinuationAt(restA, same) || IsContinuationAt(restB, same))) --same;
        restA.remove_prefix(same);
        restB.remove_prefix(same);
    }
    SortUnits unitsA(restA, utf8A), unitsB(restB, utf8B);
    for (;;) {
        const int32_t unitA = unitsA.Next(), unitB = unitsB.Next();
        if (unitA != unitB) return unitA < unitB;
        if (unitA == SortUnits::kEnd) return a < b;
    }
}

}  // namespace

bool NtfsNameLess(std::string_view a, std::string_view b) {
    // ASCII bytes are their own units, upcased a-z only: compared as they
    // stand until a byte of either name is not ASCII.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = ByteAt(a, i), y = ByteAt(b, i);
        if ((x | y) >= 0x80) return LessFromNonAscii(a, b, i);
        if (x == y) continue;
        const unsigned char upperX = UpperAscii(x), upperY = UpperAscii(y);
        if (upperX != upperY) return upperX < upperY;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}
