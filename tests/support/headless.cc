/*
 * Turns a window's pixels into an image and judges it against a stored reference.
 * MatchesReference() is the main path: it either rewrites the reference or loads it, has
 * CompareImages() count the pixels beyond the tolerance, and on failure saves what a person needs
 * to see the difference. Images are converted to ARGB32 before their rows are read as QRgb, since
 * those casts depend on that pixel layout.
 */
#include "tests/support/headless.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/api/gdi_test_hooks.h"

namespace quil::test {

QImage Render(HWND hwnd) {
  RenderedWindow rendered;
  if (!RenderWindowPixels(hwnd, &rendered)) return QImage();
  QImage image(rendered.width, rendered.height, QImage::Format_ARGB32);
  for (int y = 0; y < rendered.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < rendered.width; ++x) {
      // The source pixels lie row after row without gaps, while the image's rows are reached
      // through scanLine(), which allows for its own row stride.
      row[x] = rendered.pixels[static_cast<std::size_t>(y) * rendered.width + x];
    }
  }
  return image;
}

bool SavePng(const QImage& image, const std::string& path) {
  // An error here is ignored because the save below fails, and returns false, if the directory is
  // still missing.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return image.save(QString::fromStdString(path), "PNG");
}

bool RenderPng(HWND hwnd, const std::string& path) {
  const QImage image = Render(hwnd);
  return !image.isNull() && SavePng(image, path);
}

std::string TestDataPath(const std::string& name) {
  return std::string(QUIL_TEST_DATA_DIR) + "/" + name;
}

std::string TestOutputPath(const std::string& name) {
  return std::string(QUIL_TEST_OUTPUT_DIR) + "/" + name;
}

ImageDifference CompareImages(const QImage& actual, const QImage& expected, int tolerance) {
  ImageDifference out;
  // Images of different sizes are not compared at all: same_size stays false and the counts stay
  // 0.
  if (actual.size() != expected.size()) return out;
  out.same_size = true;
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  out.pixels = a.width() * a.height();
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      // A pixel's difference is that of its worst channel, not a sum: channels off by 10, 50 and 0
      // give 50, which exceeds a tolerance of 48.
      const int delta = std::max(
          {std::abs(qRed(ra[x]) - qRed(re[x])), std::abs(qGreen(ra[x]) - qGreen(re[x])),
           std::abs(qBlue(ra[x]) - qBlue(re[x])), std::abs(qAlpha(ra[x]) - qAlpha(re[x]))});
      out.max_delta = std::max(out.max_delta, delta);
      if (delta > tolerance) ++out.differing;
    }
  }
  return out;
}

namespace {

// Differing pixels in red over a faded copy of the reference.
QImage DifferenceImage(const QImage& actual, const QImage& expected, int tolerance) {
  QImage out = expected.convertToFormat(QImage::Format_ARGB32);
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* ro = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // The output row still holds the reference pixel at this point, so the difference and the
      // grey must both be taken before the pixel is overwritten.
      const int delta =
          std::max({std::abs(qRed(ra[x]) - qRed(ro[x])), std::abs(qGreen(ra[x]) - qGreen(ro[x])),
                    std::abs(qBlue(ra[x]) - qBlue(ro[x]))});
      // Squeezes the reference into light greys, black to 192 and white to 255, so the red stands
      // out.
      const int grey = 192 + qGray(ro[x]) / 4;
      ro[x] = delta > tolerance ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
    }
  }
  return out;
}

}  // namespace

::testing::AssertionResult MatchesReference(const QImage& actual, const std::string& name,
                                            int tolerance, double max_fraction) {
  if (actual.isNull()) return ::testing::AssertionFailure() << "nothing was rendered";
  const char* update = std::getenv("QUIL_UPDATE_REFERENCES");
  // Only the exact value "1" switches to writing; an unset variable or another value leads to the
  // comparison.
  if (update != nullptr && std::string(update) == "1") {
    if (!SavePng(actual, TestDataPath(name))) {
      return ::testing::AssertionFailure() << "could not write " << TestDataPath(name);
    }
    return ::testing::AssertionSuccess() << "wrote " << TestDataPath(name);
  }
  QImage expected;
  if (!expected.load(QString::fromStdString(TestDataPath(name)))) {
    // The image is kept even without a reference, so it can be looked at before it is adopted as
    // one.
    SavePng(actual, TestOutputPath(name));
    return ::testing::AssertionFailure()
           << "no reference " << TestDataPath(name) << "; actual saved as " << TestOutputPath(name);
  }
  const ImageDifference diff = CompareImages(actual, expected, tolerance);
  // The allowance is rounded down: 0.005 of a 200 x 100 image allows 100 pixels, and of a 10 x 10
  // image none.
  if (diff.same_size && diff.differing <= static_cast<int>(max_fraction * diff.pixels)) {
    return ::testing::AssertionSuccess();
  }
  SavePng(actual, TestOutputPath(name));
  // The difference picture walks both images by the reference's size, so it is drawn only when the
  // sizes agree.
  if (diff.same_size)
    SavePng(DifferenceImage(actual, expected, tolerance), TestOutputPath(name + ".diff.png"));
  auto failure = ::testing::AssertionFailure();
  if (!diff.same_size) {
    failure << "size " << actual.width() << "x" << actual.height() << ", reference "
            << expected.width() << "x" << expected.height();
  } else {
    failure << diff.differing << " of " << diff.pixels << " pixels differ by more than "
            << tolerance << " (largest difference " << diff.max_delta << ")";
  }
  return failure << "; actual saved as " << TestOutputPath(name);
}

}  // namespace quil::test
