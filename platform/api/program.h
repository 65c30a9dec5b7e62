// A program's start: its main hands its WinMain to RunProgram, which gives it
// its module's instance handle and a screen to show its windows on -- the X
// display when there is one, Qt's offscreen platform otherwise (or when the
// environment sets QUIL_HEADLESS to a non-empty value other than "0").
#pragma once

#include "platform/api/types.h"

using WINMAIN = int (*)(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Registers `module_name` (resources.h), starts the screen, calls `win_main`
// with the instance, no previous instance (every program is the first of its
// process), the arguments after the program name joined by blanks and
// SW_SHOWNORMAL, stops the screen and returns what `win_main` returned.
QUIL_PLATFORM_EXPORT int RunProgram(int argc, char** argv, LPCSTR module_name, WINMAIN win_main);

// The screen alone, for hosts of a program's windows other than RunProgram
// (tests): StartScreen attaches it (idempotent), StopScreen takes every
// widget away again (the windows stay). ScreenStarted tells which.
QUIL_PLATFORM_EXPORT void StartScreen();
QUIL_PLATFORM_EXPORT void StopScreen();
QUIL_PLATFORM_EXPORT BOOL ScreenStarted();
