// The platform layer: a small Win16-style API of our own (windows, messages,
// timers, message boxes, GDI, printing, files, clock) that the engine and the programs use
// instead of the system. This is the one header they include.
#pragma once

#include "platform/api/charset.h"
#include "platform/api/clock.h"
#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/file.h"
#include "platform/api/gdi.h"
#include "platform/api/input.h"
#include "platform/api/memory.h"
#include "platform/api/messages.h"
#include "platform/api/print.h"
#include "platform/api/program.h"
#include "platform/api/resources.h"
#include "platform/api/screen.h"
#include "platform/api/types.h"
#include "platform/api/window.h"
// test_hooks.h is included by tests only.
