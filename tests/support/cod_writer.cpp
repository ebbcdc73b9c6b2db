/*
 * Builds a module image in memory and finds fields in it again. MakeCod fills the data segment
 * first, because the header needs its final size, then joins header, code, data and trailer. The
 * position functions work from sizes and counts stored in the finished bytes, so spoiling one of
 * those shifts what they return.
 */
#include "tests/support/cod_writer.h"

#include <stdexcept>

namespace testing_support {

namespace {

constexpr size_t kHeaderSize = 0x2C;
constexpr size_t kTimestampAt = 0x0C;
constexpr size_t kDataHeaderSize = 0x34;
constexpr size_t kModuleCountAt = 0x04;
constexpr size_t kClassCountAt = 0x05;

// Throws rather than let an offset or size above 0xFFFF wrap.
uint16_t Narrow(size_t value) {
    if (value > 0xFFFF) throw std::length_error("the module layout does not fit 16-bit offsets");
    return static_cast<uint16_t>(value);
}

size_t TablesAt(const std::string& cod) {
    size_t data = CodDataStart(cod);
    // The unsigned cast keeps a class count above 127 from turning negative.
    return data + kDataHeaderSize + 2 * static_cast<unsigned char>(cod[data + kClassCountAt]);
}

size_t ModuleCount(const std::string& cod) { return static_cast<unsigned char>(cod[CodDataStart(cod) + kModuleCountAt]); }

}  // namespace

std::string MakeCod(const CodLayout& layout) {
    std::vector<CodModuleName> entries = {layout.own};
    entries.insert(entries.end(), layout.imports.begin(), layout.imports.end());
    if (entries.size() > 0xFF) throw std::length_error("a module lists at most 255 names");

    std::string data(kDataHeaderSize, '\0');
    data[1] = 1;  // data segment version
    data[kModuleCountAt] = static_cast<char>(entries.size());
    data[kClassCountAt] = static_cast<char>(layout.classCount);
    // One class and two names end the tables at 0x34 + 2 * (1 + 2 * 2) = 0x3E, the first string's
    // offset from the data segment's start.
    const size_t tablesEnd = kDataHeaderSize + 2 * (layout.classCount + 2 * entries.size());
    data.resize(tablesEnd);

    std::string strings;
    auto place = [&](const std::string& text) {
        size_t at = tablesEnd + strings.size();
        strings += text;
        strings += '\0';
        return Narrow(at);
    };
    size_t tableAt = kDataHeaderSize;
    for (size_t i = 0; i < layout.classCount; ++i, tableAt += 2) PutU16(data, tableAt, place("class"));
    for (const CodModuleName& entry : entries) {
        PutU16(data, tableAt, place(entry.name));
        tableAt += 2;
    }
    for (const CodModuleName& entry : entries) {
        PutU16(data, tableAt, place(entry.version));
        tableAt += 2;
    }
    data += strings;

    std::string cod(kHeaderSize, '\0');
    cod.replace(0, 4, "\xDE\xC0\xFF\xFF", 4);
    PutU32(cod, kTimestampAt, layout.timestamp);
    PutU16(cod, kCodCodeSizeAt, layout.codeSize);
    PutU16(cod, kCodDataSizeAt, Narrow(data.size()));
    cod += std::string(layout.codeSize, '\x90');
    cod += data;
    cod += std::string(layout.trailerSize, '\xA5');
    return cod;
}

size_t CodDataStart(const std::string& cod) { return kHeaderSize + GetU16(cod, kCodCodeSizeAt); }

size_t CodNameOffsetAt(const std::string& cod, size_t entry) { return TablesAt(cod) + 2 * entry; }

// Versions follow all the names: with two names, entry 1 has its version offset 2 * (2 + 1) = 6
// bytes past the first name offset.
size_t CodVersionOffsetAt(const std::string& cod, size_t entry) {
    return TablesAt(cod) + 2 * (ModuleCount(cod) + entry);
}

}  // namespace testing_support
