/*
 * Searches, cuts and formats byte strings, answering positions outside the text with -1, an empty
 * result or the nearest bound.
 */
#include "platform/cstring.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t at = m_bytes.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch, int end) const {
    if (end < 0 || end > GetLength()) end = GetLength();
    for (int at = end - 1; at >= 0; --at) {
        if (m_bytes[static_cast<size_t>(at)] == ch) return at;
    }
    return -1;
}

CString CString::Left(int count) const {
    if (count <= 0) return CString();
    return CString(m_bytes.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    if (first >= GetLength() || count <= 0) return CString();
    return CString(m_bytes.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// Measures first, then prints into a buffer with one more byte for the closing NUL. m_bytes stays
// untouched until the result is complete, so an argument may point into this string's own text.
void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list sizing;
    // Measuring uses up its argument list, so it gets a copy and args stays fresh for the
    // printing.
    va_copy(sizing, args);
    int needed = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (needed < 0) {
        m_bytes.clear();
    } else {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        m_bytes.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
}
