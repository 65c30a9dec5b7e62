// A program's resources and its modules: each module (a program, the
// engine, the companion library) has an instance handle, and registers its
// dialog templates, icons, cursors and strings under it at start-up, by name
// (compared without regard to case) or by number (an integer id in the
// name pointer, below 0x10000). Bitmaps are registered the same way with
// RegisterBitmapResource (gdi.h). Registration copies what it is given, so
// the caller's tables and bytes may go afterwards; registering a name again
// replaces it.
#pragma once

#include <cstdint>

#include "platform/api/dialog.h"
#include "platform/api/types.h"

// A resource name that is a number.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}

// Modules. RegisterModule gives a module (named without regard to case) its
// instance handle, the same one every time; GetModuleHandle finds it, or
// gives nullptr for a module never registered. The layer's own modules
// "KERNEL", "USER" and "GDI" are there from the start.
QUIL_PLATFORM_EXPORT HINSTANCE RegisterModule(LPCSTR name);
QUIL_PLATFORM_EXPORT HINSTANCE GetModuleHandle(LPCSTR name);

// Dialog templates, for CreateDialog and DialogBox (dialog.h). FALSE for a
// null name or template, or an item without a class.
QUIL_PLATFORM_EXPORT BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name,
                                                 const DialogTemplate* dialog);

// Icons and cursors from BMP or PNG file bytes (a PNG's alpha is the
// transparency; a BMP is opaque). LoadIcon and LoadCursor (window.h) find
// them by the instance and the name, and give one handle per resource for
// the life of the process; a cursor's hot spot is in its picture's pixels.
QUIL_PLATFORM_EXPORT BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, const void* data,
                                               DWORD size);
QUIL_PLATFORM_EXPORT BOOL RegisterCursorResource(HINSTANCE instance, LPCSTR name, const void* data,
                                                 DWORD size, int hot_x, int hot_y);
// Icons and cursors loaded from resources are shared by everyone who loaded
// them, so destroying one only checks the handle: TRUE for a loaded one.
QUIL_PLATFORM_EXPORT BOOL DestroyIcon(HICON icon);
QUIL_PLATFORM_EXPORT BOOL DestroyCursor(HCURSOR cursor);

// Strings by number. LoadString copies at most size - 1 characters and a
// terminator and returns the count; 0 (and an empty buffer) for a number
// never registered.
QUIL_PLATFORM_EXPORT BOOL RegisterStringResource(HINSTANCE instance, UINT id, LPCSTR text);
QUIL_PLATFORM_EXPORT int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Files embedded in a program at build time (quil_embed_resources() in
// platform/resources/embed_resources.cmake makes a table of these from files
// in the repository), so a program can register its pictures from them.
struct EmbeddedFile {
  LPCSTR name;  // The file's name without its directory, e.g. "pc_1.bmp".
  const BYTE* data;
  DWORD size;
};
// The entry named `name` (compared without regard to case), or nullptr.
QUIL_PLATFORM_EXPORT const EmbeddedFile* FindEmbeddedFile(const EmbeddedFile* files, int count,
                                                          LPCSTR name);
