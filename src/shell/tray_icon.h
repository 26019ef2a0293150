// The logo as PNG images of 16 to 256 pixels, built into the program from assets/icon.
#pragma once

#include <span>
#include <string_view>

namespace sorvik {

struct TrayIconImage {
  int size = 0;
  std::string_view png;
};

std::span<const TrayIconImage> trayIconImages();

}  // namespace sorvik
