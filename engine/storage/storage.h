// The storage module: for now, dates -- date strings, day counts, Julian day
// numbers and date pictures. Catalog, query and report code reach storage
// only through what this header includes.
//
// No locks anywhere in this module: one engine call runs at a time, driven by
// the calling program's message loop.
#pragma once

#include "storage/dates.h"  // Day counts, Julian day numbers, date pictures.
// Not here on purpose: messages.h -- the module's texts are its own business.
