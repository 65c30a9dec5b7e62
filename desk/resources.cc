// The desk's resources: the program icon "srvca" and the 24 pictures of
// the owner-drawn buttons, "ODB_{N,S,F,D}_{1..6}" (normal, selected,
// focused, disabled), from the files embedded at build time
// (desk/pictures, drawn by its make_pictures.py); and the dialog templates
// (dialogs.cc).
#include <cctype>
#include <string>

#include "desk/desk.h"

extern const EmbeddedFile kDeskPictures[];
extern const int kDeskPicturesCount;

namespace desk {

void RegisterResources(HINSTANCE instance) {
  for (int i = 0; i < kDeskPicturesCount; ++i) {
    const EmbeddedFile& file = kDeskPictures[i];
    std::string name(file.name);
    name = name.substr(0, name.find('.'));  // "odb_n_3.bmp" is "ODB_N_3".
    if (name == kIconName) {
      RegisterIconResource(instance, kIconName, file.data, file.size);
    } else {
      RegisterBitmapResource(instance, name.c_str(), file.data, file.size);
    }
  }
  RegisterDialogTemplates(instance);
}

}  // namespace desk
