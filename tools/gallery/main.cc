// The gallery program: on the X display when there is one, headless
// otherwise (or with QUIL_HEADLESS=1).
#include "tools/gallery/gallery.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, gallery::kModuleName, &gallery::GalleryWinMain);
}
