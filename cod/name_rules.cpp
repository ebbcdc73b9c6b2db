#include "cod/name_rules.h"

#include "cod/windows_names.h"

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

CString CodFileStem(const CString& fileName) {
    constexpr int kExtensionLength = 4;
    int stemLength = fileName.GetLength() - kExtensionLength;
    if (stemLength < 0 || fileName.GetAt(stemLength) != '.') return fileName;
    for (int i = 1; i < kExtensionLength; ++i) {
        char ch = fileName.GetAt(stemLength + i);
        if (ch != "cod"[i - 1] && ch != "COD"[i - 1]) return fileName;
    }
    return fileName.Left(stemLength);
}

CString DeriveSoftwareName(const CString& codList) {
    SplitPoints at = FindSplitPoints(codList);
    return codList.Left(HasNumericTail(codList, at) ? at.hyphen : at.dot);
}

bool IsUsableSoftwareName(const CString& name) {
    if (name.IsEmpty() || name == "." || name == ".." || name.Find('/') >= 0 || name.Find('\\') >= 0) return false;
    // The descriptor NAME.jad and the folder NAME are both checked here,
    // by Windows' own rules on a component: controls, : * ? " < > |,
    // device names and trailing dots and spaces.
    return !WindowsComponentProblem(name.bytes());
}
