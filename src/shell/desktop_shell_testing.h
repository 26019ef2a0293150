// Test access to the desktop shell: a function run on the UI thread each time the page has
// finished loading, with the web view (tests drive the page's bridge through it).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace sorvik {

void setDesktopPageHookForTesting(std::function<void(WebKitWebView*)> hook);

}  // namespace sorvik
