// The request client's resources: its icon "srvca", from the picture
// embedded at build time (client/pictures).
#include "client/client.h"

extern const EmbeddedFile kSummonaPictures[];
extern const int kSummonaPicturesCount;

namespace summona {

void RegisterResources(HINSTANCE instance) {
  const EmbeddedFile* icon = FindEmbeddedFile(kSummonaPictures, kSummonaPicturesCount, "srvca.png");
  if (icon != nullptr) RegisterIconResource(instance, kIconName, icon->data, icon->size);
}

}  // namespace summona
