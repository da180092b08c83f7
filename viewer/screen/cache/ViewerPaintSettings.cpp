// One record of painting values per engine context, looked up by the
// context's address. A handful of engine handles at most exist at a time;
// the table keeps four and reuses the slot of a forgotten context.
#include "viewer/screen/cache/ViewerPaintSettings.h"

#include "common/context/KrEngineContext.h"

namespace {

constexpr int kSlots = 4;

struct Slot {
  const KrEngineContext* ctx = nullptr;
  ViewerPaintSettings settings;
};

Slot g_slots[kSlots];
ViewerPaintSettings g_spare;
int g_nextVictim = 0;

}  // namespace

ViewerPaintSettings* ViewerGetPaintSettings() {
  const KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) {
    g_spare = ViewerPaintSettings{};
    return &g_spare;
  }
  for (Slot& slot : g_slots) {
    if (slot.ctx == ctx) return &slot.settings;
  }
  for (Slot& slot : g_slots) {
    if (slot.ctx == nullptr) {
      slot.ctx = ctx;
      slot.settings = ViewerPaintSettings{};
      return &slot.settings;
    }
  }
  // Every slot taken: the oldest claim gives way (its context starts afresh
  // at the defaults the next time it asks).
  Slot& slot = g_slots[g_nextVictim];
  g_nextVictim = (g_nextVictim + 1) % kSlots;
  slot.ctx = ctx;
  slot.settings = ViewerPaintSettings{};
  return &slot.settings;
}

void ViewerResetPaintSettings() { *ViewerGetPaintSettings() = ViewerPaintSettings{}; }

void ViewerForgetPaintSettings(const KrEngineContext* ctx) {
  for (Slot& slot : g_slots) {
    if (slot.ctx == ctx) slot = Slot{};
  }
}
