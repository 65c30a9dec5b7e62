// File times in the packed DOS form, in local time as DOS kept them.
#pragma once

#include <time.h>

#include "platform/api/types.h"

namespace plat {

// Packs `when`; times before 1980 become 1980-01-01 00:00:00 and times after
// 2107 become 2107-12-31 23:59:58, the ends of what the form can hold.
void PackDosDateTime(time_t when, WORD* date, WORD* time);
// False when the fields name no real moment (month 13, February 30, hour 24).
bool UnpackDosDateTime(WORD date, WORD time, time_t* when);

}  // namespace plat
