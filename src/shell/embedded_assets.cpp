/*
 * Finds a built-in page file by exact path with a linear scan, mapping "" and "/" to
 * "/index.html".
 */
#include "shell/embedded_assets.h"

namespace sorvik {

const EmbeddedAsset* findAsset(std::string_view requestPath) {
  if (requestPath.empty() || requestPath == "/") requestPath = "/index.html";
  for (const EmbeddedAsset& a : embeddedAssets()) {
    if (a.path == requestPath) return &a;
  }
  return nullptr;
}

}  // namespace sorvik
