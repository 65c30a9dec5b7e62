// The Qt screen: attaching it makes the layer show its windows through Qt
// widgets (on the X display when there is one, on Qt's offscreen platform
// otherwise), run Qt's event processing inside GetMessage and PeekMessage,
// and turn Qt's input into WM_ messages. A program that shows windows
// attaches it once at start; the engine and the quil command never do, and
// then nothing of Qt is made.
//
// Windows that exist when the screen is attached get their widgets when they
// are next shown; detaching destroys every widget (the windows stay).
#pragma once

namespace plat {

void AttachQtBackend();
void DetachQtBackend();
bool QtBackendAttached();

}  // namespace plat
