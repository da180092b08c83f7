// Steerable definitions of seams the command code calls (they replace the
// weak stand-ins of viewer/KrCommandSeams.cpp in the test binaries), and the
// injected clock.
#include <atomic>
#include <string>

#include "interface/BTime.h"
#include "thread/KrThreadManager.h"
#include "viewer/KrCommandSeams.h"
#include "viewer/KrCommandTestSupport.h"

namespace kr_cmdtest {

namespace {
std::atomic<uint32_t> g_ticks{1000000};
uint32_t Ticks() { return g_ticks.load(); }
const BClock kClock{Ticks, nullptr};
}  // namespace

uint32_t FakeTicks() { return g_ticks.load(); }
void AdvanceClock(uint32_t micros) { g_ticks.fetch_add(micros); }
void InstallFakeClock() { BSetClock(&kClock); }
void RemoveFakeClock() { BSetClock(nullptr); }

}  // namespace kr_cmdtest

using kr_cmdtest::SeamLog;

int32_t ProcessEngineEvent(KrEngineCommand* command) {
  SeamLog::get().add("engine:" + std::to_string(command->nCode));
  return 1;
}

int32_t ProcessSheetCommand(KrEngineCommand* command) {
  SeamLog::get().add("sheet:" + std::to_string(command->nCode));
  return 1;
}

bool ViewerCanTurnPages(KrDocView*) {
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().canTurnPages;
}

bool ViewerUsesPageImage(KrDocView*) {
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().usesPageImage;
}

void ViewerRepaint(KrDocView*) { SeamLog::get().add("repaint"); }

int32_t KrSaveJob(KrEngineCommand*) {
  SeamLog::get().add("save");
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().saveAnswer;
}

// A page render that takes renderSteps iterations; each advances the
// injected clock and offers the turn back when the host's slice is spent.
void* ViewerRenderPage(KrDocView*, int32_t, const KrEngineCommand*) {
  SeamLog& log = SeamLog::get();
  log.add("render");
  for (;;) {
    {
      std::lock_guard<std::mutex> g(log.lock);
      if (log.renderProgress >= log.renderSteps) break;
      ++log.renderProgress;
      if (!KrGetContext() || !KrGetContext()->m_pDocument) log.renderSawNoDocument = true;
    }
    kr_cmdtest::AdvanceClock(log.renderStepMicros);
    KrCheckTimeSlice();
  }
  return nullptr;
}
