// A started engine handle with a recording host callback and a recording
// dispatch observer, for the dispatcher tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "platform/BSettings.h"
#include "thread/KrThreadManager.h"
#include "viewer/jobs/KrDispatchObserver.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/events/KrGUIEvent.h"
#include "viewer/host/KrHostMessage.h"

namespace kr_test {

struct HostMessage {
  int which;  // 1 for callback A, 2 for callback B
  int32_t event;
  int32_t code;
  int32_t value;
  int32_t first;  // first payload word, or -12345 without a payload block
  int32_t third = -12345;  // the third word of the deferred calls' block (codes 2 and 3)
};

struct Dispatched {
  uint16_t code;
  uint16_t length;
  uint16_t eventType;
  std::thread::id thread;
  std::vector<uint8_t> bytes;
};

struct Recorder {
  std::mutex lock;
  std::vector<HostMessage> messages;
  std::vector<Dispatched> dispatched;
  bool closeOnFirstCommand = false;

  static Recorder& get() {
    static Recorder r;
    return r;
  }
  void clear() {
    std::lock_guard<std::mutex> g(lock);
    messages.clear();
    dispatched.clear();
    closeOnFirstCommand = false;
  }
  std::vector<HostMessage> takeMessages() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<HostMessage> out;
    out.swap(messages);
    return out;
  }
  std::vector<Dispatched> takeDispatched() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<Dispatched> out;
    out.swap(dispatched);
    return out;
  }
};

inline int32_t Record(int which, void* message) {
  auto* m = static_cast<KrHostMessage*>(message);
  // Payload blocks are int32 arrays for the messages under test, but some
  // messages carry a plain value instead; read a block only for the codes
  // whose payload is known to be one.
  int32_t first = -12345;
  const bool deferred = m->nCode == 2 || m->nCode == 3;
  // The print's page and end notices (event 40, code 16) are blocks too.
  const bool print = m->nEvent == 40 && m->nCode == 16;
  const bool block =
      m->nCode == 0 || m->nCode == 9 || m->nCode == 10 || m->nCode == 18 || deferred || print;
  if (block && m->pPayload) std::memcpy(&first, m->pPayload, sizeof first);
  int32_t third = -12345;
  if (deferred && m->pPayload) std::memcpy(&third, static_cast<const int32_t*>(m->pPayload) + 2, sizeof third);
  std::lock_guard<std::mutex> g(Recorder::get().lock);
  Recorder::get().messages.push_back({which, m->nEvent, m->nCode, m->nValue, first, third});
  return 1;
}

inline int32_t CallbackA(void* message, intptr_t, void*) { return Record(1, message); }
inline int32_t CallbackB(void* message, intptr_t, void*) { return Record(2, message); }

inline void Observe(const KrEngineCommand* command) {
  Recorder& r = Recorder::get();
  Dispatched d{
      command->nCode, command->nLength, command->nEventType, std::this_thread::get_id(), {}};
  const auto* bytes = reinterpret_cast<const uint8_t*>(command);
  d.bytes.assign(bytes, bytes + command->nLength);
  bool close = false;
  {
    std::lock_guard<std::mutex> g(r.lock);
    close = r.closeOnFirstCommand && r.dispatched.empty();
    r.dispatched.push_back(std::move(d));
  }
  if (close) KrGetContext()->m_bClosePending = 1;
}

// A GUI-event record of `size` bytes with its type set.
struct Event {
  std::vector<uint8_t> bytes;
  Event(uint16_t type, size_t size) : bytes(size < 8 ? 8 : size, 0) { u16(0, type); }
  Event& u8(size_t o, uint8_t v) {
    bytes.at(o) = v;
    return *this;
  }
  Event& u16(size_t o, uint16_t v) {
    std::memcpy(&bytes.at(o), &v, 2);
    return *this;
  }
  Event& i32(size_t o, int32_t v) {
    std::memcpy(&bytes.at(o), &v, 4);
    return *this;
  }
  Event& text(size_t o, const char* s) {
    std::memcpy(&bytes.at(o), s, std::strlen(s) + 1);
    return *this;
  }
  void* data() { return bytes.data(); }
};

inline Event InitRecord(int32_t width, int32_t height, int32_t dpi = 0, int32_t bookmarkType = 0) {
  Event e(0, 44);
  e.i32(8, width).i32(12, height).i32(20, bookmarkType).i32(36, dpi);
  return e;
}

inline int32_t Send(Event e, KrEventProcessFn callback = CallbackA) {
  return KrSetGUIEvent(e.data(), callback);
}

// The host's open record (IOpen): the path at +2, at most 1,024 bytes.
inline Event OpenRecord(const std::string& path) {
  Event e(2, 1352);
  std::memcpy(&e.bytes.at(2), path.data(), path.size() < 1024 ? path.size() : 1024);
  return e;
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BResetSettings();
    Recorder::get().clear();
    KrSetDispatchObserver(Observe);
    handle = KrCreateKMVHandle();
    ASSERT_NE(handle, 0);
    ASSERT_EQ(KrSetInterfaceHandle(handle, CallbackA), 1);
    ctx = KrGetContext();
  }
  void TearDown() override {
    if (ctx && ctx->m_pDocument == &doc) ctx->m_pDocument = nullptr;
    KrDeleteKMVHandle(handle, CallbackA);
    KrSetDispatchObserver(nullptr);
    Recorder::get().clear();
    BResetSettings();
  }
  void Start() {
    ASSERT_EQ(Send(InitRecord(480, 800)), 1);
    Recorder::get().clear();
  }
  // A loaded word-processor document of ten pages, on page 3.
  void OpenDocument(int32_t documentClass = 1) {
    doc = KrDocView{};
    doc.m_nDocumentClass = documentClass;
    doc.m_bLoaded = 1;
    doc.m_nCurPage = 3;
    ctx->m_pDocument = &doc;
    ctx->m_docOptions.nPageCount = 10;
    ctx->m_nCurrentPage = 3;
  }

  // A document opened through the host's events is loaded, the word
  // processor's session is idle and no job thread is busy.
  bool Settled() const {
    KrDocView* d = ctx != nullptr ? ctx->m_pDocument : nullptr;
    return d && d->m_bLoaded && KwpSession::isIdle() && !KrIsWorkerBusy(1) && !KrIsWorkerBusy(2);
  }

  int64_t handle = 0;
  KrEngineContext* ctx = nullptr;
  KrDocView doc;
};

// A started engine for tests that open documents through the host's
// events: what they opened is closed before the engine goes.
class OpeningFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Start();
  }
  void TearDown() override {
    Send(Event(4, 4));
    EngineFixture::TearDown();
  }
};

}  // namespace kr_test
