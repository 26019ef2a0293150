/*
 * Implements the Shell for the desktop window by splitting each request in two. State the core may
 * ask about is written to the WindowStateCache at once, on the calling thread. The action on the
 * window is queued with runOnUi through withWindow, which looks the window up only when the work
 * runs. Questions are answered from the cache, events are passed to the bridge, and the atomic
 * window pointer is the one value shared between calling threads and the UI thread.
 */
#include "shell/desktop_host.h"

#include "shell/desktop_links.h"
#include "shell/desktop_save_dialog.h"
#include "shell/notifications_linux.h"
#include "shell/ui_dispatch.h"

namespace sorvik {

DesktopHost::DesktopHost(DesktopBridge& bridge, WindowStateCache& cache,
                         std::function<void()> requestQuit)
    : bridge_(bridge), cache_(cache), requestQuit_(std::move(requestQuit)) {}

void DesktopHost::withWindow(std::function<void(DesktopWindow&)> fn) {
  runOnUi([this, fn = std::move(fn)] {
    // The window is read when the queued work runs, not when it is queued, so work queued before
    // setWindow(nullptr) but run afterwards does nothing.
    if (DesktopWindow* w = window_.load()) fn(*w);
  });
}

void DesktopHost::emit(std::string_view name, std::string payloadJson) {
  bridge_.emit(name, std::move(payloadJson));
}

// Requests are recorded in the cache at once, so that a question that follows (SetCompact
// asks for the size right after un-maximising) sees the requested state.
void DesktopHost::show() {
  cache_.setVisible(true);
  withWindow([](DesktopWindow& w) { w.show(); });
}
void DesktopHost::hide() {
  cache_.setVisible(false);
  withWindow([](DesktopWindow& w) { w.hide(); });
}
void DesktopHost::unminimise() {
  cache_.setMinimised(false);
  withWindow([](DesktopWindow& w) { w.unminimise(); });
}
void DesktopHost::maximise() {
  cache_.setMaximised(true);
  withWindow([](DesktopWindow& w) { w.maximise(); });
}
void DesktopHost::unmaximise() {
  cache_.setMaximised(false);
  withWindow([](DesktopWindow& w) { w.unmaximise(); });
}
bool DesktopHost::isMaximised() { return cache_.maximised(); }
bool DesktopHost::isMinimised() { return cache_.minimised(); }
WindowSize DesktopHost::size() { return cache_.size(); }

void DesktopHost::setSize(WindowSize s) {
  cache_.setNormalSize(s);
  withWindow([s](DesktopWindow& w) { w.setSize(s); });
}
void DesktopHost::setMinSize(WindowSize s) {
  // Minimum size and centring keep no cached state, so they only queue work for the window.
  withWindow([s](DesktopWindow& w) { w.setMinSize(s); });
}
void DesktopHost::centre() {
  withWindow([](DesktopWindow& w) { w.centre(); });
}
void DesktopHost::setAlwaysOnTop(bool on) {
  keepAbove_.store(on);
  withWindow([on](DesktopWindow& w) { w.setAlwaysOnTop(on); });
}

void DesktopHost::quit() {
  runOnUi([this] {
    // Once the window is cleared, a queued quit does nothing; otherwise requestQuit_ decides
    // whether to close.
    if (window_.load() != nullptr) requestQuit_();
  });
}

bool DesktopHost::initNotifications() { return initDesktopNotifications(); }

// The first argument is ignored by this shell.
void DesktopHost::notify(const std::string&, const std::string& title, const std::string& body) {
  runOnUi([title, body] { notifyDesktop(title, body); });
}

Result<std::string> DesktopHost::saveFileDialog(const std::string& title,
                                                const std::string& defaultName,
                                                const FileFilter& filter) {
  // Reading window_ off the UI thread is only a pointer for the dialog's parent; the dialog
  // itself is made on the UI thread.
  DesktopWindow* w = window_.load();
  // Off the UI thread this blocks until the user answers the dialog.
  return runSaveDialog(w != nullptr ? w->window() : nullptr, title, defaultName, filter);
}

void DesktopHost::openUrl(const std::string& url) {
  // Anything other than http or https is dropped before it is queued; openWebLink checks again on
  // the UI thread.
  if (!isWebLink(url)) return;
  runOnUi([url] { openWebLink(url); });
}

void DesktopHost::openPath(const std::string& path) {
  runOnUi([path] { showInFileManager(path); });
}

}  // namespace sorvik
