// jadgen's two streams: one message to a line, the same bytes on every
// system.
#pragma once

#include <cstdio>

#include "platform/cstring.h"

// Writes the text and a line end; a text that holds line breaks goes on
// over the lines after it, each indented by two spaces.
void PrintLine(std::FILE* stream, const CString& text);

// Sets the standard streams up for the life of the object: on Windows, no CR
// added before each "\n" nor taken out of the input, and a console that
// shows UTF-8.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

private:
    unsigned m_previousCodePage = 0;
};

// Whether the stream goes to a terminal (on Windows, a console).
bool IsTerminal(std::FILE* stream);

// From this call on, Ctrl-C (and on Windows Ctrl-Break) no longer ends the
// program: it is only noted, for InterruptRequested.
void CatchInterrupt();
bool InterruptRequested();

// From this call on, Ctrl-C and Ctrl-Break pass this process by: it is a
// helper of another that decides when to stop.
void IgnoreInterrupt();
