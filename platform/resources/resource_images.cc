// Programs' icons and cursors as images, for the widgets that show them.
#include <QImage>

#include "platform/core/core.h"
#include "platform/resources/resource_tables.h"

namespace plat {
namespace {

// Turns the stored file bytes behind an icon or cursor handle into a premultiplied ARGB image,
// going from handle to key to Picture to Decode, where a missing or unreadable picture ends as a
// null image.
QImage Decode(const Picture* picture) {
  QImage image;
  if (picture == nullptr ||
      !image.loadFromData(picture->bytes.data(), static_cast<int>(picture->bytes.size()))) {
    return QImage();
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage ProgramIconImage(HICON icon) {
  return Decode(ProgramIconPicture(ProgramIconKey(icon)));
}

QImage ProgramCursorImage(HCURSOR cursor, POINT* hot_spot) {
  const Picture* picture = ProgramCursorPicture(ProgramCursorKey(cursor));
  // Set even if the picture then fails to decode, and left untouched when there is none.
  if (picture != nullptr && hot_spot != nullptr) *hot_spot = picture->hot_spot;
  return Decode(picture);
}

}  // namespace plat
