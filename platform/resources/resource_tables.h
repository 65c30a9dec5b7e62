// The resource tables inside the layer: the pictures behind a program's
// icon and cursor handles, and those pictures as images for the screen
// (resource_images.cc, the one file here that sees Qt).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/types.h"

class QImage;

namespace plat {

// A registered icon or cursor: its BMP or PNG file bytes, and a cursor's
// hot spot in pixels.
struct Picture {
  std::vector<BYTE> bytes;
  POINT hot_spot;
};

// The picture behind a key that FindProgramIcon / FindProgramCursor gave
// (core.h), or nullptr.
const Picture* ProgramIconPicture(std::uint32_t key);
const Picture* ProgramCursorPicture(std::uint32_t key);

// A program's icon or cursor as an ARGB image (a PNG's alpha kept, a BMP
// opaque); a null image for a system one or a picture that does not decode.
QImage ProgramIconImage(HICON icon);
QImage ProgramCursorImage(HCURSOR cursor, POINT* hot_spot);

}  // namespace plat
