/* The companion utility library (libquiltool.so): the small services the
 * engine and the two programs import from it. Each service keeps the ordinal
 * the programs were written against; QuilToolProc finds one by ordinal.
 *
 * Only what callers pass and rely on is fixed; the wording of the texts is
 * this library's own. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUILTOOL_EXPORT __attribute__((visibility("default")))

/* Ordinals of the services. */
enum {
  kQuilToolGetText = 197,
};

/* The longest text QuilToolGetText copies, without its terminator. */
#define QUILTOOL_MAX_TEXT 255

/* Text numbers with a meaning (others give an empty text). */
enum {
  kTextFirstDateError = 1, /* 1-9: invalid date strings; 10-18: unparsable dates. */
  kTextLastDateError = 18,
  kTextFirstMonthName = 21,   /* January .. December, first letter capital. */
  kTextFirstWeekdayName = 33, /* Sunday .. Saturday. */
  kTextFirstMonthAbbrev = 41, /* JAN .. DEC, upper case. */
  kTextListFaultTitle = 55,   /* Title of the linked-list fault report. */
  kTextFirstListError = 68,   /* 68-74: item-list container errors. */
  kTextLastListError = 74,
};

/* Ordinal 197: copies text `number` (at most QUILTOOL_MAX_TEXT characters and
 * a terminator) into `buffer`, which must hold 256 bytes. Returns `buffer`. An
 * unknown number gives the empty text. */
QUILTOOL_EXPORT char* QuilToolGetText(char* buffer, int16_t number);

/* The address of the service with `ordinal`, or a null pointer when there is
 * none. The caller casts it to the service's type. */
QUILTOOL_EXPORT void* QuilToolProc(int ordinal);

#ifdef __cplusplus
}
#endif
