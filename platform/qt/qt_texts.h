// The texts the Qt side shows of its own, beside the program's resources.
#pragma once

#include "platform/language.h"

// Each entry: its name, its Chinese and its English.
#define MOLTRAVIK_QT_TEXTS(TEXT)                                                       \
    /* The system's own entry of the system menu; the window manager owns the rest. */ \
    TEXT(kCloseEntry, "关闭(&C)", "&Close")

namespace platform::qt_texts {

#define MOLTRAVIK_DEFINE_TEXT(name, chinese, english) inline constexpr Text name = {chinese, english};
MOLTRAVIK_QT_TEXTS(MOLTRAVIK_DEFINE_TEXT)
#undef MOLTRAVIK_DEFINE_TEXT

}  // namespace platform::qt_texts
