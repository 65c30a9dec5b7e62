// Memory figures for the engine's free-memory guards ("Out of memory." when
// less than a stated amount is free). Tests cap the figure (test_hooks.h) to
// make the guards fire.
#pragma once

#include "platform/api/types.h"

// Bytes of memory available to the process: what the system reports as
// available, the process's address-space limit, and the test cap, whichever
// is least. `flag` is accepted and ignored, as the original ignored it.
QUIL_PLATFORM_EXPORT DWORD GetFreeSpace(UINT flag);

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
