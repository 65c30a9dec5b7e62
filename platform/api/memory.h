// Memory figures: free memory for the engine's free-memory guards ("Out of
// memory." when less than a stated amount is free) and for a program's about
// box, the system's mode flags, and how full the system modules' heaps are.
// Tests cap the free-memory figure (test_hooks.h) to make the guards fire.
#pragma once

#include "platform/api/types.h"

// Bytes of memory available to the process: what the system reports as
// available, the process's address-space limit, and the test cap, whichever
// is least. `flag` is accepted and ignored: the layer has no expanded
// memory, so memory below the bank line (GMEM_NOT_BANKED) is all of it.
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
QUIL_PLATFORM_EXPORT DWORD GetFreeSpace(UINT flag);

// The system's mode and processor flags. The layer runs in the enhanced
// protected mode on a processor with a floating-point unit, without an
// expanded-memory page frame: GetWinFlags answers WF_PMODE | WF_ENHANCED |
// WF_CPU486 | WF_80x87, never WF_LARGEFRAME or WF_SMALLFRAME.
inline constexpr DWORD WF_PMODE = 0x0001;
inline constexpr DWORD WF_CPU286 = 0x0002;
inline constexpr DWORD WF_CPU386 = 0x0004;
inline constexpr DWORD WF_CPU486 = 0x0008;
inline constexpr DWORD WF_STANDARD = 0x0010;
inline constexpr DWORD WF_ENHANCED = 0x0020;
inline constexpr DWORD WF_CPU086 = 0x0040;
inline constexpr DWORD WF_CPU186 = 0x0080;
inline constexpr DWORD WF_LARGEFRAME = 0x0100;  // An expanded-memory page frame.
inline constexpr DWORD WF_SMALLFRAME = 0x0200;
inline constexpr DWORD WF_80x87 = 0x0400;
QUIL_PLATFORM_EXPORT DWORD GetWinFlags();

// How full a system module's heap is: MAKELONG(free, total), in slots of
// the handle table that module's objects live in -- for "GDI" (the module
// GetModuleHandle gives) the pens, brushes, fonts and bitmaps, for "USER"
// the windows. 0 for any other module.
QUIL_PLATFORM_EXPORT DWORD GetHeapSpaces(HMODULE module);

// Global memory blocks, for the records that travel by handle (PrintDlg's
// DEVMODE and DEVNAMES). A block is reached through GlobalLock, which counts
// its locks, and freed by GlobalFree (nullptr on success, the handle back on
// failure). Blocks never move while locked, and the layer keeps them in
// place in any case.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// Blocks are always zero-filled; 0 when `bytes` is 0 or the table is full.
QUIL_PLATFORM_EXPORT HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
QUIL_PLATFORM_EXPORT void* GlobalLock(HGLOBAL block);   // nullptr for a handle not valid.
QUIL_PLATFORM_EXPORT BOOL GlobalUnlock(HGLOBAL block);  // TRUE while still locked.
QUIL_PLATFORM_EXPORT HGLOBAL GlobalFree(HGLOBAL block);
QUIL_PLATFORM_EXPORT DWORD GlobalSize(HGLOBAL block);  // 0 for a handle not valid.
