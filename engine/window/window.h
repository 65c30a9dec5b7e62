// The window module: list and combo box loaders, edit-control binding and
// the table viewer control (classes "QXTable", "QXTableTitle",
// "QXTableDisplay"). Programs reach all of it through the C interface
// (include/quilbase.h); the library start registers the viewer's classes.
#pragma once

namespace quil::window {

// The window layer's part of library start: registers the table viewer's
// three window classes. False when a class cannot be registered.
bool Start();

}  // namespace quil::window
// Not here on purpose: the loaders, the bindings and the viewer's state --
// their only callers are this module's exports and window procedures.
