// Serves the embedded page to the web view under sorvik://app/ (index at the root path, the
// script, style sheet and fonts under /assets/). UI thread.
#pragma once

#include <webkit2/webkit2.h>

namespace sorvik {

inline constexpr char kPageUri[] = "sorvik://app/";

void registerPageScheme(WebKitWebContext* context);

}  // namespace sorvik
