// The page's files, built into the program (generated from frontend/dist at build time).
#pragma once

#include <span>
#include <string_view>

namespace sorvik {

struct EmbeddedAsset {
  std::string_view path;         // request path, e.g. "/index.html", "/assets/app.js"
  std::string_view contentType;  // with charset for text
  std::string_view bytes;
};

std::span<const EmbeddedAsset> embeddedAssets();

// The asset for a request path; "/" is the index page. nullptr when there is none.
const EmbeddedAsset* findAsset(std::string_view requestPath);

}  // namespace sorvik
