// The JAD descriptor text: attributes on LF-ended lines, the form's values
// copied byte for byte, then one URL and size pair per .cod file. The text
// ends right after the last size, with no line end behind it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cstring.h"
#include "platform/sha1.h"

// The platform block's values when nothing else is asked for.
inline constexpr const char* kDefaultModuleDependencies = "net_rim_cldc";
inline constexpr uint32_t kDefaultCreationTime = 1218812329;

struct DescriptorForm {
    CString name;
    CString description;
    CString vendor;
    CString version;
    // What the modules say, in place of the defaults.
    std::optional<CString> moduleDependencies = std::nullopt;
    std::optional<uint32_t> creationTime = std::nullopt;
};

// The module and MIDlet attributes and the fixed platform block.
CString DescriptorHead(const DescriptorForm& form);

// "\nRIM-COD-URL: <name>\nRIM-COD-Size: <size>", numbered "-N" when the
// file has a sibling number; with a hash, "\nRIM-COD-SHA1: <hash>" follows
// under the same number.
CString DescriptorCodPair(const CString& fileName, const CString& siblingNumber, uint32_t size,
                          const std::optional<platform::Sha1Digest>& sha1 = std::nullopt);

// The 20 bytes as two lowercase hex digits each, separated by single spaces.
CString DescriptorSha1Text(const platform::Sha1Digest& sha1);
