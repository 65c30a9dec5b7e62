// Lookup of the library's services by ordinal.
#include "companion/companion.h"

extern "C" void* QuilToolProc(int ordinal) {
  switch (ordinal) {
    case kQuilToolGetText: return reinterpret_cast<void*>(&QuilToolGetText);
  }
  return nullptr;
}
