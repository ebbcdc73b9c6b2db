// The JAD descriptor text: attributes on LF-ended lines, the form's values
// copied byte for byte, then one URL and size pair per .cod file. The text
// ends right after the last size, with no line end behind it.
#pragma once

#include <cstdint>

#include "platform/cstring.h"

struct DescriptorForm {
    CString name;
    CString description;
    CString vendor;
    CString version;
};

// The module and MIDlet attributes and the fixed platform block.
CString DescriptorHead(const DescriptorForm& form);

// "\nRIM-COD-URL: <name>\nRIM-COD-Size: <size>", numbered "-N" when the
// file has a sibling number.
CString DescriptorCodPair(const CString& fileName, const CString& siblingNumber, uint32_t size);
