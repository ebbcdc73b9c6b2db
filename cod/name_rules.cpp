#include "cod/name_rules.h"

#include <cstring>

namespace {

struct SplitPoints {
    int dot;     // first '.', or the length
    int hyphen;  // last '-' before dot, or -1
};

SplitPoints FindSplitPoints(const CString& text) {
    int dot = text.Find('.');
    if (dot < 0) dot = text.GetLength();
    return {dot, text.ReverseFind('-', dot)};
}

bool HasNumericTail(const CString& text, SplitPoints at) {
    return at.hyphen >= 0 && IsDigitsAndDots(text.Mid(at.hyphen + 1, at.dot - at.hyphen - 1));
}

}  // namespace

int IsDigitsAndDots(CString text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        char ch = text.GetAt(i);
        if (ch != '.' && (ch < '0' || ch > '9')) return 0;
    }
    return 1;
}

CString GetSiblingNumber(CString fileName) {
    SplitPoints at = FindSplitPoints(fileName);
    if (!HasNumericTail(fileName, at)) return CString();
    return fileName.Mid(at.hyphen + 1, at.dot - at.hyphen - 1);
}

CString DeriveSoftwareName(const CString& codList) {
    SplitPoints at = FindSplitPoints(codList);
    return codList.Left(HasNumericTail(codList, at) ? at.hyphen : at.dot);
}

bool IsUsableSoftwareName(const CString& name) {
    if (name.IsEmpty() || name == "." || name == "..") return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        unsigned char ch = static_cast<unsigned char>(name.GetAt(i));
        if (ch < 0x20 || std::strchr("/\\:*?\"<>|", ch)) return false;
    }
    return true;
}
