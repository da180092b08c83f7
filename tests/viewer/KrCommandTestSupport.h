// A started engine with a loaded document, a host callback that records
// every message (with the first words of its payload block), and command
// records built on the stack, for the command dispatcher, job processor and
// gesture step tests. The seams these tests steer live in
// KrCommandTestSeams.cpp.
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
#include "thread/KrThreadManager.h"
#include "viewer/dispatch/DispatchEngineEvent.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/KrDispatcherTestSupport.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessage.h"

namespace kr_cmdtest {

// What the steerable seams saw and how they answer (KrCommandTestSeams.cpp).
struct SeamLog {
  std::mutex lock;
  std::vector<std::string> calls;  // "engine:<code>", "sheet:<code>", "save", "render"
  bool canTurnPages = false;
  bool usesPageImage = false;
  int renderSteps = 0;     // iterations a page render takes (each calls KrCheckTimeSlice)
  int renderProgress = 0;  // iterations done so far
  bool renderSawNoDocument = false;
  uint32_t renderStepMicros = 30000;  // injected clock advance per iteration
  int32_t saveAnswer = 1;

  static SeamLog& get() {
    static SeamLog log;
    return log;
  }
  void reset() {
    std::lock_guard<std::mutex> g(lock);
    calls.clear();
    canTurnPages = false;
    usesPageImage = false;
    renderSteps = 0;
    renderProgress = 0;
    renderSawNoDocument = false;
    renderStepMicros = 30000;
    saveAnswer = 1;
  }
  void add(std::string s) {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
};

// The injected clock (microsecond ticks); tests advance it by hand.
uint32_t FakeTicks();
void AdvanceClock(uint32_t micros);
void InstallFakeClock();
void RemoveFakeClock();

struct Message {
  int32_t event;
  int32_t code;
  int32_t value;
  bool hasBlock;
  int32_t words[4];
  std::thread::id thread;
};

struct Messages {
  std::mutex lock;
  std::vector<Message> all;
  static Messages& get() {
    static Messages m;
    return m;
  }
  std::vector<Message> take() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<Message> out;
    out.swap(all);
    return out;
  }
};

// The number of 32-bit words read from a message's payload block (at most
// 4; 0 for messages whose payload is no block).
inline size_t BlockWords(int32_t code) {
  switch (code) {
    case 7:
      return 3;
    case 8:
    case 11:
    case 12:
    case 14:
    case 16:
    case 262:
      return 4;
    case 30:
      return 2;
    case 17:
    case 2048:
      return 1;
    default:
      return 0;
  }
}

inline int32_t Callback(void* message, intptr_t, void*) {
  auto* m = static_cast<KrHostMessage*>(message);
  Message r{m->nEvent, m->nCode, m->nValue, false, {0, 0, 0, 0}, std::this_thread::get_id()};
  if (const size_t words = BlockWords(m->nCode); words && m->pPayload) {
    r.hasBlock = true;
    std::memcpy(r.words, m->pPayload, words * sizeof(int32_t));
  }
  std::lock_guard<std::mutex> g(Messages::get().lock);
  Messages::get().all.push_back(r);
  return 1;
}

inline std::vector<int32_t> Codes(const std::vector<Message>& messages) {
  std::vector<int32_t> codes;
  for (const Message& m : messages) codes.push_back(m.code);
  return codes;
}

// A command record of a 32-bit-target size, header filled, payload zeroed.
struct Cmd {
  std::vector<uint8_t> bytes;
  Cmd(uint16_t code, uint16_t type, uint32_t size32 = 48) : bytes(KrCommandSize(size32) + 8, 0) {
    KrInitCommand(bytes.data(), code, KrCommandSize(size32), type, Callback);
  }
  Cmd& word(int n, int32_t v) {  // payload word n, from 1
    KrPutI32(KrPayload(bytes.data()), static_cast<size_t>(n - 1) * 4, v);
    return *this;
  }
  Cmd& half(size_t offset, uint16_t v) {
    KrPutU16(KrPayload(bytes.data()), offset, v);
    return *this;
  }
  Cmd& byte(size_t offset, uint8_t v) {
    KrPutU8(KrPayload(bytes.data()), offset, v);
    return *this;
  }
  int32_t getWord(int n) const {
    return KrGetI32(KrPayload(bytes.data()), static_cast<size_t>(n - 1) * 4);
  }
  KrEngineCommand* get() { return reinterpret_cast<KrEngineCommand*>(bytes.data()); }
};

class CommandFixture : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    kr_test::EngineFixture::SetUp();
    SeamLog::get().reset();
    Start();
    OpenDocument(0);
    KrForgetViewState(&doc);
    KrForgetCommandState(ctx);
    view = KrViewStateOf(&doc);
    state = KrCommandStateOf(ctx);
    ctx->m_nZoomMin = 2500;
    ctx->m_nZoomMax = 40000;
    Messages::get().take();
  }
  void TearDown() override {
    for (int slot = 0; slot < 3; ++slot) KrStopWorkerThread(slot, 3);
    KrQueueClear();
    KrForgetViewState(&doc);
    KrForgetCommandState(ctx);
    RemoveFakeClock();
    kr_test::EngineFixture::TearDown();
  }
  void Dispatch(Cmd& c) {
    DispatchEngineEvent(ctx, c.get(), KrGetCurrentThreadRecord(KrContextThreadManager(ctx)));
  }
  // Lends the engine threads time until the job slot is idle (bounded).
  int PumpUntilJobDone(int maxPumps = 400) {
    int pumps = 0;
    while (KrIsWorkerBusy(2) && pumps < maxPumps) {
      KrPumpEngine(50);
      ++pumps;
    }
    return pumps;
  }

  KrDocumentViewState* view = nullptr;
  KrCommandState* state = nullptr;
};

}  // namespace kr_cmdtest
