// A small assertion helper for the tests that run under Wine, where no
// test framework is built. A failed check prints at once, with the scope
// it belongs to; the run closes with one "N passed, N failed" line.
#pragma once

#include <sstream>
#include <string>
#include <type_traits>

namespace win32_test {

// Returns ok.
bool Record(bool ok, const std::string& what, const char* file, int line);
// Prints the closing line and returns the process's exit code.
int Summary();

// Names what the checks made during its life are about.
class Scope {
public:
    explicit Scope(std::string name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

template <class T>
std::string Show(const T& value) {
    std::ostringstream out;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        out << +value << " (0x" << std::hex << +value << ")";
    } else if constexpr (std::is_pointer_v<T>) {
        out << static_cast<const void*>(value);
    } else {
        out << '"' << value << '"';
    }
    return out.str();
}

template <class A, class B>
bool ExpectEqual(const A& actual, const B& expected, const char* text, const char* file, int line) {
    bool ok = actual == expected;
    return Record(ok, ok ? std::string() : std::string(text) + ": got " + Show(actual) + ", expected " + Show(expected),
                  file, line);
}

}  // namespace win32_test

#define CHECK(condition) ::win32_test::Record(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected) \
    ::win32_test::ExpectEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
