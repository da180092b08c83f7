/*
 * Resets the pointer's fields and sorts a stream of up and down samples into tap states. The
 * sample history lives in the engine's view state, not in the pointer object, so reset leaves it
 * alone and resetTapHistory clears it. classifyTap compares currentPoint with the stored press
 * point, so currentPoint has to be set before each call.
 */
#include "kwp/model/caret/KwpPointerState.h"

#include <algorithm>
#include <cstddef>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpViewState.h"

namespace {

// Without an engine context (a view made by a test) the samples are kept
// here.
KwpTapHistory g_looseHistory;

constexpr size_t kPointCapacity = 10;  // 80 bytes of points

}  // namespace

KwpTapHistory* KwpCurrentTapHistory() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && ctx->m_pKwpViewState != nullptr) return &ctx->m_pKwpViewState->taps;
  return &g_looseHistory;
}

void RecordArray::removeAt(std::vector<KrPoint>* array, size_t index, size_t n) {
  if (array == nullptr || index >= array->size()) return;
  const size_t last = index + std::min(n, array->size() - index);
  array->erase(array->begin() + static_cast<std::ptrdiff_t>(index),
               array->begin() + static_cast<std::ptrdiff_t>(last));
}

KwpPointerState::KwpPointerState() { reset(); }

void KwpPointerState::reset() {
  markByte = tapState = hitKind = movedMark = handleByte = 0;
  handleCode = message = keyState = dragKind = 0;
  words[0] = words[1] = words[2] = 0;
  pressPoint = KrPoint(0, 0);
  docPoint = KrPoint(0, 0);
  currentPoint = KrPoint(0, 0);
  extra0 = 0;
  extra1 = 0;
  extra2 = 255;
  for (std::vector<KrPoint>* list : {&points, &rawPoints, &curvePoints}) {
    list->clear();
    list->reserve(kPointCapacity);
  }
  pathPoints.clear();
  segments.clear();
  hitPage = nullptr;
  hitFrame = hitSubFrame = pendingFrame = deferredFrame = adjustFrame = snapTarget = nullptr;
}

void KwpPointerState::resetTapHistory() {
  KwpTapHistory* h = KwpCurrentTapHistory();
  *h = KwpTapHistory();
}

uint8_t KwpPointerState::classifyTap(bool down) {
  KwpTapHistory* h = KwpCurrentTapHistory();
  h->samples = (h->samples << 1) | (down ? 1u : 0u);
  uint8_t state = kKwpTapIdle;
  // The low three bits are the last three samples, newest in bit 0. Down, down, up after a rest
  // gives 1, 3, 6: pressed, then held or moving, then a tap or a release after movement.
  switch (h->samples & 7u) {
    case 1:
    case 5:
      h->moved = 0;
      h->press = currentPoint;
      state = kKwpTapPressed;
      break;
    case 2:
      h->moved = 0;
      state = kKwpTapTap;
      break;
    case 3:
    case 7:
      // Movement sticks: once a sample has left the press point, returning to it still counts as
      // moving, until a new press or an idle sample clears the mark.
      if (h->moved == 0 && currentPoint.x == h->press.x && currentPoint.y == h->press.y) {
        state = kKwpTapHeld;
      } else {
        h->moved = 1;
        state = kKwpTapMoving;
      }
      break;
    case 6:
      state = h->moved == 0 ? kKwpTapTap : kKwpTapReleasedMoved;
      break;
    default:
      h->moved = 0;
      state = kKwpTapIdle;
      break;
  }
  tapState = state;
  return state;
}
