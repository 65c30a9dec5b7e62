// The frame module: what every exported function stands on -- status codes,
// 16-bit handles and handle lists, sessions with their warning lists, the
// registry, the upcalls every higher layer fills at library start, and
// EngineCall, the frame each export runs in --
// and what needs no file: dates, the 6-byte real and busy notification.
#pragma once

#include "frame/busy.h"          // BeginBusy, TickBusy, ChangeBusyText, EndBusy.
#include "frame/dates.h"         // Date strings, day counts, Julian day numbers, pictures.
#include "frame/engine_call.h"   // EngineCall, UncheckedCall, ErrorIn, Chain.
#include "frame/handle_list.h"   // HandleList.
#include "frame/handle_space.h"  // Handle, HandleSpace, HandleRecord.
#include "frame/messages.h"      // The frame's fixed texts.
#include "frame/real48.h"        // The 6-byte real <-> double.
#include "frame/registry.h"      // EngineRegistry, FindSession, reporting primitives.
#include "frame/session.h"       // Session.
#include "frame/start.h"         // Start: the frame's part of library start.
#include "frame/status.h"        // Status, StatusOr.
#include "frame/text_util.h"     // Fill, EqualsIgnoreCase, CopyOut.
#include "frame/upcalls.h"       // Upcalls: the calls into higher layers, filled by Start()s.
#include "frame/warning_list.h"  // WarningList.
// Not here on purpose: wait_dialog.h -- the dialog is the own notify window's
// answer to the busy messages, nobody else's business.
