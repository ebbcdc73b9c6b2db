// CString: a byte string, counted by its stored length (it may hold NUL
// bytes). Texts are bytes of the active code page; nothing here knows of
// characters, so positions and lengths are byte counts.
#pragma once

#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_bytes(text ? text : "") {}
    CString(std::string bytes) : m_bytes(std::move(bytes)) {}
    CString(std::string_view bytes) : m_bytes(bytes) {}
    CString(const char* bytes, int length) : m_bytes(bytes, static_cast<size_t>(length)) {}

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }
    void Empty() { m_bytes.clear(); }
    char GetAt(int index) const { return m_bytes[static_cast<size_t>(index)]; }

    // Position of the first ch at or after start, or -1.
    int Find(char ch, int start = 0) const;
    // Position of the last ch before end (the whole text when end is -1), or -1.
    int ReverseFind(char ch, int end = -1) const;
    CString Left(int count) const;
    CString Mid(int first, int count) const;

    // printf-style; the arguments are never read as formats.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Replaces the text with string resource id of the running program;
    // false (and an empty text) when it has none.
    bool LoadString(unsigned id);

    CString& operator+=(const CString& more) {
        m_bytes += more.m_bytes;
        return *this;
    }
    CString& operator+=(char ch) {
        m_bytes += ch;
        return *this;
    }
    friend CString operator+(CString left, const CString& right) { return left += right; }
    friend bool operator==(const CString& left, const CString& right) = default;
    friend bool operator==(const CString& left, const char* right) { return left.m_bytes == right; }

    operator const char*() const { return m_bytes.c_str(); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};
