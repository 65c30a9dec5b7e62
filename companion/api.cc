// Lookup of the library's services by ordinal.
#include "companion/companion.h"

namespace {

// Turns a service's function pointer into the untyped pointer QuilToolProc hands out. The cast
// must be explicit, since C++ has no implicit conversion from a function pointer to void*; F is
// deduced, so each signature passes unchanged.
template <typename F>
void* Address(F* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

// Ordinals have gaps, so a switch picks the address: 43 gives QuilToolShowHelp, while 44 matches
// no case and gives null. A new service needs its ordinal in the enum and a case here.
extern "C" void* QuilToolProc(int ordinal) {
  switch (ordinal) {
    case kQuilToolDrawBitmap: return Address(&QuilToolDrawBitmap);
    case kQuilToolStartupRefused: return Address(&QuilToolStartupRefused);
    case kQuilToolShowHelp: return Address(&QuilToolShowHelp);
    case kQuilToolAddListItem: return Address(&QuilToolAddListItem);
    case kQuilToolCreateFont: return Address(&QuilToolCreateFont);
    case kQuilToolSubclassControl: return Address(&QuilToolSubclassControl);
    case kQuilToolDescribeFont: return Address(&QuilToolDescribeFont);
    case kQuilToolDrawFrame: return Address(&QuilToolDrawFrame);
    case kQuilToolPressButton: return Address(&QuilToolPressButton);
    case kQuilToolPaintBackground: return Address(&QuilToolPaintBackground);
    case kQuilToolAttachWindow: return Address(&QuilToolAttachWindow);
    case kQuilToolNumberControl: return Address(&QuilToolNumberControl);
    case kQuilToolDetachWindow: return Address(&QuilToolDetachWindow);
    case kQuilToolPrepareDialog: return Address(&QuilToolPrepareDialog);
    case kQuilToolGetText: return Address(&QuilToolGetText);
  }
  return nullptr;
}
