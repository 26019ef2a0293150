// Handing things to the desktop: web links to the user's browser and folders to the file
// manager. Never through a shell or xdg-open. Call on the UI thread; nothing waits for the
// answer and failures are ignored.
#pragma once

#include <string>

namespace sorvik {

// Only http and https links are opened; anything else is refused.
bool isWebLink(const std::string& uri);
void openWebLink(const std::string& uri);

// Shows a folder, or the folder of a file with the file selected: the file manager's D-Bus
// interface first, the desktop's default handler for the folder as the fallback.
void showInFileManager(const std::string& path);

}  // namespace sorvik
