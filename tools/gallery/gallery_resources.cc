// The gallery's resources: its dialog template, the owner-drawn buttons'
// pictures and its icon, from the files embedded at build time
// (tools/gallery/pictures).
#include <string>

#include "tools/gallery/gallery.h"

extern const EmbeddedFile kGalleryPictures[];
extern const int kGalleryPicturesCount;

namespace gallery {

void RegisterResources(HINSTANCE instance) {
  RegisterDialogTemplate(instance, kDialogTemplate, &kOptionsTemplate);
  for (int i = 0; i < kGalleryPicturesCount; ++i) {
    const EmbeddedFile& file = kGalleryPictures[i];
    std::string name(file.name);
    name = name.substr(0, name.find('.'));  // "gal_n_1.bmp" is "GAL_N_1".
    if (name == "gallery") {
      RegisterIconResource(instance, "GALLERY", file.data, file.size);
    } else {
      RegisterBitmapResource(instance, name.c_str(), file.data, file.size);
    }
  }
}

}  // namespace gallery
