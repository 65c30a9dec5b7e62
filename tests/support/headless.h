// Windows on the headless screen, looked at by tests: a window rendered to
// an image or a PNG file, and images compared with a tolerance for the
// anti-aliasing of text, against reference images kept in tests/data/.
#pragma once

#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/types.h"

namespace quil::test {

// The window as it shows, children included (RenderWindowPixels), as an
// ARGB32 image; a null image for a handle that is not a window.
QImage Render(HWND hwnd);
bool SavePng(const QImage& image, const std::string& path);
// Render + SavePng.
bool RenderPng(HWND hwnd, const std::string& path);

// Where the reference images are, and where failing tests leave theirs.
std::string TestDataPath(const std::string& name);
std::string TestOutputPath(const std::string& name);

struct ImageDifference {
  bool same_size = false;
  int differing = 0;  // Pixels with a channel that differs by more than the tolerance.
  int max_delta = 0;  // The largest channel difference seen.
  int pixels = 0;
};
ImageDifference CompareImages(const QImage& actual, const QImage& expected, int tolerance);

// Compares `actual` with tests/data/<name>: the sizes must agree, and at
// most `max_fraction` of the pixels may differ by more than `tolerance` in a
// channel. On failure the actual image goes to TestOutputPath(name) and a
// picture of the differing pixels beside it (<name>.diff.png). With
// QUIL_UPDATE_REFERENCES=1 in the environment the reference is written from
// `actual` instead and the check passes: that is how the references were
// made (tests/data/README).
::testing::AssertionResult MatchesReference(const QImage& actual, const std::string& name,
                                            int tolerance = 48, double max_fraction = 0.005);

}  // namespace quil::test
