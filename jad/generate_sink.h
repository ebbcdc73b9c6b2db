// Where Generate shows what the user sees: the dialog's message boxes and
// wait cursor, or jadgen's lines.
#pragma once

#include "platform/cstring.h"

enum class MessageKind { Failure, Success };

class GenerateSink {
public:
    // One message, shown before the command goes on.
    virtual void ShowMessage(const CString& text, MessageKind kind) = 0;
    // The stages that end the command after the library was asked for end
    // the wait cursor first.
    virtual void EndWaitCursor() = 0;

protected:
    ~GenerateSink() = default;
};
