#include "shell/ui_dispatch.h"

#include <glib.h>

#include <thread>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define SORVIK_TSAN_RELEASE(p) __tsan_release(p)
#define SORVIK_TSAN_ACQUIRE(p) __tsan_acquire(p)
#else
#define SORVIK_TSAN_RELEASE(p) ((void)(p))
#define SORVIK_TSAN_ACQUIRE(p) ((void)(p))
#endif

namespace sorvik {
namespace {

std::thread::id uiThreadId;

gboolean runQueued(gpointer data) {
  // GLib's queue is not instrumented: the release in runOnUi pairs with this acquire, so the
  // sanitizer sees the hand-over of everything the function captured.
  SORVIK_TSAN_ACQUIRE(data);
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroyQueued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void markUiThread() { uiThreadId = std::this_thread::get_id(); }

bool onUiThread() { return std::this_thread::get_id() == uiThreadId; }

void runOnUi(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  SORVIK_TSAN_RELEASE(heap);
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runQueued, heap, destroyQueued);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace sorvik
