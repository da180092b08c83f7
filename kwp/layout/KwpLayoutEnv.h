// KwpLayoutEnv: the layout part of the view-side environment, a single
// workspace shared by all layout and painting of the engine whose contents
// are valid during one call: the page being laid out or painted, the bytes
// that switch note layout, extent updates and frame growth, the wrap
// workspace (50 rectangles, 51 segments) and the find hits being drawn.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KwpLine;

// One find hit: from a character of a start line to one of an end line.
struct KwpFindHit {
  KwpLine* startLine;  // borrowed
  KwpLine* endLine;    // borrowed
  int32_t startIndex;
  int32_t endIndex;
};

struct KwpLayoutEnv {
  static constexpr int32_t kMaxWrapRects = 50;
  static constexpr int32_t kMaxSegments = 51;
  static constexpr int32_t kMaxFindHits = 256;

  int32_t currentPage = 0;  // page number of the line being laid out or painted
  uint8_t noteLayout = 0;   // notes are being laid out
  uint8_t noNoteRenumbering = 0;
  int32_t currentNote = 0;   // the note number being placed
  uint8_t extentUpdate = 0;  // the view's extent update is in progress
  uint8_t growthLock = 0;
  uint8_t busy = 0;  // the engine itself changes the document
  // The view shows a single view of its own (no formatting marks, no
  // marker icons are drawn in it).
  uint8_t singleView = 0;
  // A page or date field drawn wider than the room layout gave it pushes
  // the rest of its line right (off: it overlaps what follows).
  uint8_t fieldWidthPush = 0;

  // Wrap workspace: the result of the last band computed.
  KrRect wrapRects[kMaxWrapRects];
  int32_t segStart[kMaxSegments] = {};
  int32_t segEnd[kMaxSegments] = {};
  int32_t segCount = 0;

  // Find hits being drawn (bounded; further hits are refused).
  KwpFindHit findHits[kMaxFindHits] = {};
  int32_t findHitCount = 0;
  int32_t findHitCurrent = 0;

  // The workspace of the process (one engine context per process).
  static KwpLayoutEnv& current();
  // Back to the state of a fresh engine.
  static void resetCurrent();
};

// Saves the environment's current page number and puts it back on every exit.
class KwpCurrentPageScope {
 public:
  explicit KwpCurrentPageScope(int32_t page) : m_nSaved(KwpLayoutEnv::current().currentPage) {
    KwpLayoutEnv::current().currentPage = page;
  }
  ~KwpCurrentPageScope() { KwpLayoutEnv::current().currentPage = m_nSaved; }
  KwpCurrentPageScope(const KwpCurrentPageScope&) = delete;
  KwpCurrentPageScope& operator=(const KwpCurrentPageScope&) = delete;

 private:
  int32_t m_nSaved;
};
