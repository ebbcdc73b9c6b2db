// Text rules on .cod file names and the version field. They work on bytes:
// in the code pages in use ('.' and '-' never occur inside a multi-byte
// character), so a byte search finds only real dots and hyphens.
#pragma once

#include "platform/cstring.h"

// 1 when every byte is a digit 0-9 or a dot; the empty text passes.
int IsDigitsAndDots(CString text);

// The digits between the last '-' before the first '.' and that '.':
// Demo-2.cod gives "2", Demo.cod and Demo-.cod give "".
CString GetSiblingNumber(CString fileName);

// The file name without its final ".cod", in any case: the name the
// module inside should carry. Other names stay whole.
CString CodFileStem(const CString& fileName);

// The software name proposed from a COD list text: its first name up to
// the first '.', or up to the '-' of a numeric "-N" suffix.
CString DeriveSoftwareName(const CString& codList);

// Whether a software name can name the descriptor and the extraction
// folder inside the chosen folder: not empty, not "." or "..", free of the
// bytes that would lead elsewhere or that Windows and the device's memory
// card cannot hold in a file name (/ \ : * ? " < > | and controls), not a
// name that Windows takes for a device (CON, AUX, COM1, ... in any case,
// with or without an extension), and not ending in a dot or a space, which
// Windows drops.
bool IsUsableSoftwareName(const CString& name);
