/*
 * Fills the %s places of a text from left to right and never searches again inside a value it has
 * put in.
 */
#include "jadgen/texts.h"

std::string FormatText(const platform::Text& format, std::initializer_list<std::string> values) {
    std::string text = format.Get();
    size_t from = 0;
    for (const std::string& value : values) {
        size_t at = text.find("%s", from);
        // More values than places is no error: the surplus ones are dropped. With too few values,
        // the places left over stay in the text as a literal %s.
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // Going on behind the inserted value keeps a folder whose name itself holds %s from taking
        // the next value. With "%s/%s" and the values "12" and "40", the first lands at 0, the
        // search goes on from 2, and the second place is found at 3.
        from = at + value.size();
    }
    return text;
}
