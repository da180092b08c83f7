// The calls that the document model makes into the engine API and event
// core. Until that code lands, each has the smallest body that keeps the
// model working (see KwpEngineLinks.cpp).
#pragma once

#include <cstdint>

// Queues a core notification to the host.
void KwpPostCoreNotify(int32_t code);
// The system locale code.
int32_t KwpSystemLocale();
// The screen size in pixels (0 when the engine has none).
int32_t KwpScreenWidth();
int32_t KwpScreenHeight();
// The document type requested for a new document, 0 when none.
int32_t KwpRequestedDocType();
// Notifications (code, value) to the host, such as the memos that appear
// (1, id) or go (2, id): through the hook the engine installs, nothing
// without one.
using KwpHostNotifyFn = void (*)(int32_t code, int32_t value);
void KwpSetHostNotify(KwpHostNotifyFn hook);
void KwpNotifyHost(int32_t code, int32_t value);
