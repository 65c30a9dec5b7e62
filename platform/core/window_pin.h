// Pin: keeps a window record alive while a call of the core uses it, even if
// a window procedure destroys the window meanwhile. After the window is gone
// the record's `alive` is false and every handle lookup fails; the record
// itself is freed when its last pin goes.
#pragma once

#include "platform/core/window_record.h"

namespace plat {

void Unpin(WindowRecord* record);  // Frees a dead record when no pin is left.

class Pin {
 public:
  explicit Pin(WindowRecord* record) : record_(record) { ++record_->pins; }
  ~Pin() { Unpin(record_); }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

 private:
  WindowRecord* record_;
};

}  // namespace plat
