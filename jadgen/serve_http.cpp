/*
 * Turns the raw bytes of an HTTP request into a small struct, and builds the texts that go back:
 * response heads, percent escapes, HTML escapes and log text. ParseRequestHead consumes nothing
 * and starts from the first byte at each call, so a caller can append what it receives to one
 * buffer and call again while the answer is Incomplete. No state is kept between calls. The
 * character tests use ASCII ranges, not the locale.
 */
#include "jadgen/serve_http.h"

#include <cstdio>

namespace serve {

namespace {

// Upper and lower case lie 32 apart in ASCII: 'A' is 65, 'a' is 97. Other bytes pass unchanged.
char Lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The characters HTTP allows in a method or a header name. Space, tab and colon are not among
// them, and ParseRequestHead relies on that to refuse badly formed header lines.
bool IsTokenChar(char ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(ch) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char ch : text)
        if (!IsTokenChar(ch)) return false;
    return true;
}

// The result is a view into the same bytes, so it must not outlive them.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value lists `option`.
bool ListsOption(std::string_view value, std::string_view option) {
    while (!value.empty()) {
        size_t comma = value.find(',');
        // Without a comma left, npos makes substr take the whole rest, so the last item is
        // compared too: "Upgrade, close" yields "Upgrade", then " close", trimmed to "close".
        if (EqualNoCase(Trimmed(value.substr(0, comma)), option)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// High half first: 0x2F gives kHex[2] and kHex[15], so %2F. The parameter is unsigned because a
// negative char would index outside the table.
std::string Escaped(unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    return {'%', kHex[byte >> 4], kHex[byte & 15]};
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

}  // namespace

HeadStatus ParseRequestHead(std::string_view bytes, size_t limit, RequestHead& head, size_t& headLength) {
    head = RequestHead{};
    size_t position = 0;
    bool sawRequestLine = false;
    bool http11 = false;
    bool closeAsked = false;
    bool keepAliveAsked = false;
    for (;;) {
        size_t end = bytes.find('\n', position);
        // No whole line yet. At exactly `limit` bytes the answer is still Incomplete; one byte
        // more ends the wait.
        if (end == std::string_view::npos) return bytes.size() > limit ? HeadStatus::TooLarge : HeadStatus::Incomplete;
        // With a limit of 100, a line feed at index 99 closes a head of 100 bytes and passes; at
        // index 100 it is too large.
        if (end >= limit) return HeadStatus::TooLarge;
        std::string_view line = bytes.substr(position, end - position);
        position = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The CR of a CRLF is already gone, so a CR found here is a stray one. The length 2 keeps
        // the NUL in the search set, where a plain literal would end.
        if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) return HeadStatus::Malformed;
        if (!sawRequestLine) {
            // Empty lines before a request are left over from the one before.
            if (line.empty()) continue;
            size_t firstSpace = line.find(' ');
            size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
            if (secondSpace == std::string_view::npos) return HeadStatus::Malformed;
            std::string_view method = line.substr(0, firstSpace);
            std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            // A third space ends up in the version, which then matches neither known one, and the
            // line is refused.
            std::string_view version = line.substr(secondSpace + 1);
            if (!IsToken(method) || target.empty()) return HeadStatus::Malformed;
            // The cast keeps bytes from 0x80 up from counting as negative and so as control bytes.
            for (char ch : target)
                if (static_cast<unsigned char>(ch) <= ' ' || ch == 0x7F) return HeadStatus::Malformed;
            if (version == "HTTP/1.1") http11 = true;
            else if (version != "HTTP/1.0") return HeadStatus::Malformed;
            head.method = method;
            head.target = target;
            sawRequestLine = true;
            continue;
        }
        if (line.empty()) break;
        size_t colon = line.find(':');
        // A line folded onto the one before, or a space before the colon,
        // is refused: they are where requests get read two ways.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return HeadStatus::Malformed;
        std::string_view name = line.substr(0, colon);
        std::string_view value = Trimmed(line.substr(colon + 1));
        if (EqualNoCase(name, "Connection")) {
            // Connection may come on several lines, so the answers add up and a later line cannot
            // cancel an earlier one.
            closeAsked = closeAsked || ListsOption(value, "close");
            keepAliveAsked = keepAliveAsked || ListsOption(value, "keep-alive");
        } else if (EqualNoCase(name, "Content-Length")) {
            head.hasBody = head.hasBody || value != "0";
        } else if (EqualNoCase(name, "Transfer-Encoding")) {
            head.hasBody = true;
        }
    }
    // "close" wins over "keep-alive". With neither, HTTP/1.1 stays open and HTTP/1.0 closes.
    head.keepAlive = !closeAsked && (http11 || keepAliveAsked);
    headLength = position;
    return HeadStatus::Complete;
}

bool PercentDecode(std::string_view text, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must exist: in "a%4" the '%' is at 1, and 1 + 2 >= 3 refuses it. `decoded`
        // then holds the part done so far.
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        decoded += static_cast<char>(high * 16 + low);
        // Steps over both digits, so a decoded '%' is not read again: %2541 becomes %41, not A.
        i += 2;
    }
    return true;
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two escapes. A slash is escaped too,
// which suits a single path segment rather than a whole path.
std::string PercentEncode(std::string_view bytes) {
    std::string encoded;
    for (char ch : bytes) {
        bool unreserved = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '-' || ch == '.' || ch == '_' || ch == '~';
        encoded += unreserved ? std::string(1, ch) : Escaped(static_cast<unsigned char>(ch));
    }
    return encoded;
}

// Both kinds of quote are replaced, so the result also fits inside a quoted attribute value.
std::string HtmlEscape(std::string_view text) {
    std::string escaped;
    for (char ch : text) {
        switch (ch) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += ch;
        }
    }
    return escaped;
}

std::string LogSafe(std::string_view bytes) {
    std::string safe;
    for (char ch : bytes) {
        auto byte = static_cast<unsigned char>(ch);
        safe += (byte <= ' ' || byte >= 0x7F) ? Escaped(byte) : std::string(1, ch);
    }
    return safe;
}

// Names and values are written as given, in list order, so they must contain no line breaks.
std::string ResponseHead(int status, const Headers& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

}  // namespace serve
