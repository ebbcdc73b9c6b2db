// The little of HTTP/1.1 that `jadgen serve` speaks: reading a request's
// head, writing a response's head, and the texts that go into URLs, pages
// and the log.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace serve {

struct RequestHead {
    std::string method;
    std::string target;  // as sent: path and query, still percent-encoded
    bool keepAlive = false;
    bool hasBody = false;  // a Content-Length other than 0, or a Transfer-Encoding
};

enum class HeadStatus { Incomplete, Complete, Malformed, TooLarge };

// Reads the head at the start of `bytes`: the request line and the header
// lines up to the empty line. When Complete, `headLength` is the number of
// bytes it took, empty lines before it included; a head, whole or not,
// longer than `limit` is TooLarge.
HeadStatus ParseRequestHead(std::string_view bytes, size_t limit, RequestHead& head, size_t& headLength);

// Undoes %XX escapes once; false when a '%' is not followed by two hex digits.
bool PercentDecode(std::string_view text, std::string& decoded);
// Every byte but letters, digits and - . _ ~ as %XX.
std::string PercentEncode(std::string_view bytes);
std::string HtmlEscape(std::string_view text);
// Control bytes, spaces and bytes above 0x7E as %XX: a request's target
// then stays on one log line of printable text.
std::string LogSafe(std::string_view bytes);

using Headers = std::vector<std::pair<std::string, std::string>>;
// The status line, the headers and the empty line.
std::string ResponseHead(int status, const Headers& headers);

}  // namespace serve
