// Crossing the seam: CString texts are UTF-8 bytes, and an HICON of the Qt
// side is the address of a QIcon that the window system keeps.
#pragma once

#include <QIcon>
#include <QString>

#include "platform/cstring.h"
#include "platform/types.h"

namespace platform {

inline QString FromBytes(const CString& text) {
    return QString::fromUtf8(text.bytes().data(), static_cast<qsizetype>(text.bytes().size()));
}

inline CString ToBytes(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return CString(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

inline HICON HandleOf(const QIcon& icon) { return reinterpret_cast<HICON>(const_cast<QIcon*>(&icon)); }
inline const QIcon& IconOf(HICON handle) { return *reinterpret_cast<const QIcon*>(handle); }

}  // namespace platform
