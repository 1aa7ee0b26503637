// The console as the Windows platform files share it: which standard handles are consoles,
// and the writes that go on until all is written. Which streams are consoles is a fact of how
// the program was started: asked once.
#pragma once

// Each Windows file defines NOMINMAX and WIN32_LEAN_AND_MEAN before its first include.
#include <windows.h>

#include <cstddef>

// The standard handle when it is a console, otherwise none.
HANDLE ConsoleBehind(DWORD standardHandle);
HANDLE OutputConsole();
bool OutputIsTerminal();
// False once the console is gone: the output is lost, not the session.
bool WriteConsoleAll(HANDLE console, const wchar_t* text, std::size_t size);
// False once nobody is left to read it: the output is lost, not the session.
bool WriteRedirected(int fd, const char* bytes, std::size_t size);
