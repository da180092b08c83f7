// The calls that the document model makes into the engine API and event
// core. The notices reach the host through the hooks the event core
// installs; without them they go nowhere.
#pragma once

#include <cstdint>

// Queues a core notification (code) to the host: the view's 1 lasso limit
// reached, 5 and 6 multi-selection off and on, 7 and 8 crop mode off and
// on, 9 and 10 header/footer editing left and entered, 13 a header or
// footer holds more than it shows; the environment's 15 find-all dropped;
// the open's 4 an RTF file's first pages laid out.
using KwpCoreNotifyFn = void (*)(int32_t code);
void KwpSetCoreNotify(KwpCoreNotifyFn hook);
void KwpPostCoreNotify(int32_t code);
// The system locale code.
int32_t KwpSystemLocale();
// The screen size in pixels (0 when the engine has none).
int32_t KwpScreenWidth();
int32_t KwpScreenHeight();
// The document type requested for a new document: the type of the path of
// the engine's save request while one is requested, else 0.
int32_t KwpRequestedDocType();
// Notifications (code, value) to the host, such as the memos that appear
// (1, id) or go (2, id): through the hook the engine installs, nothing
// without one.
using KwpHostNotifyFn = void (*)(int32_t code, int32_t value);
void KwpSetHostNotify(KwpHostNotifyFn hook);
void KwpNotifyHost(int32_t code, int32_t value);

// The viewer's zoom services the view's fit zoom uses, installed by the
// viewer (the view passes the viewer it was given): its fit zoom (fit
// mode 1), its zoom, setting its zoom and refreshing its page state.
struct KwpViewerZoomHooks {
  int32_t (*fitZoom)(void* viewer) = nullptr;
  int32_t (*zoom)(void* viewer) = nullptr;
  void (*setZoom)(void* viewer, int32_t zoom) = nullptr;
  void (*refreshPages)(void* viewer) = nullptr;
};
void KwpSetViewerZoomHooks(const KwpViewerZoomHooks& hooks);
const KwpViewerZoomHooks& KwpViewerZoom();
