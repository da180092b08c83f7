// KwpLayoutDocState: the document's layout state: layout-mode flags set by
// importers, the load-state bits of layout, the page target, the per-line
// step counter and the bytes that importers and anchor processing raise
// while they change the document. Each document holds one
// (KwpDoc::m_layoutState); it lives and dies with the document.
//
// The view-mode flags of the document record itself are read through the
// accessors below (Word layout, HWP layout, reflow, alternate page array), so
// every layout file asks one place.
#pragma once

#include <cstdint>

class KwpDoc;

struct KwpLayoutDocState {
  // Load-state bits.
  static constexpr uint8_t kLaidOutToEnd = 0x02;
  static constexpr uint8_t kReflowComplete = 0x04;

  uint8_t layout1120 = 0;       // the layout flag of source types 11 and 20
  uint8_t spacingCompat = 0;    // no spacing below lines in the fit test
  uint8_t tabCompat = 0;        // tab compatibility bit
  uint8_t asianSpaceWidth = 0;  // Word documents: spaces between non-Latin text are East Asian
  uint8_t hideMarks = 0;        // the view flag that hides break and paragraph marks
  // Word documents: a justified line that a manual line break ends keeps its
  // natural spacing (the document's compatibility setting).
  uint8_t lineBreakUnspread = 0;
  // The host's view properties that show formatting marks (0 until the host
  // turns them on): without them the text painter hides every mark.
  uint8_t showMarks = 0;
  uint8_t loadState = 0;
  uint8_t importInProgress = 0;
  uint8_t anchorProcessing = 0;  // bit 0x02: a paragraph anchor is being processed
  uint8_t interactionMode = 0;   // 0: no interactive editing
  uint8_t wrapsFromFrameTop = 0;  // an object wraps lines above the line anchoring it
  // While the document model places all floating frames in one batch, an
  // edit's relayout leaves the text round anchors and areas to that batch.
  uint8_t batchPlacement = 0;
  // Web pages: a picture floats at a side, so table cells look for the
  // objects their text goes round (a cell without any needs no such look,
  // which walks every line above each line of the cell).
  uint8_t sideFloats = 0;
  int32_t pageTargetRequest = 0;
  int32_t pageTarget = 0;
  int32_t lineStepCounter = 0;  // every attempt of the per-line step
  int32_t noteLayoutPageLimit = 0;
  int32_t viewExtentHeight = 0;  // the view's document height after a lazy stop
  int32_t maxFrameWidth = 0;     // slide documents: the widest a fitted frame may grow
  int32_t maxFrameHeight = 0;
  // While non-zero (an edit's relayout), a body pass past the edited range
  // stops before the first line on a later page and leaves the rest pending.
  int32_t deferPageLimit = 0;
  // The first page whose layout a pass left pending (0: none); laid out by
  // the scheduler's layout job, or first by whatever reads those pages.
  int32_t pendingPage = 0;

  // The record of a document; null for a null document.
  static KwpLayoutDocState* of(const KwpDoc* doc);
  // Everything back to its default (forget: the same, for a document whose
  // owner is done with it).
  static void reset(const KwpDoc* doc);
  static void forget(const KwpDoc* doc) { reset(doc); }

  // Flags the document record carries.
  static bool wordLayout(const KwpDoc* doc);
  static bool hwpLayout(const KwpDoc* doc);
  static bool reflow(const KwpDoc* doc);
  static bool alternatePages(const KwpDoc* doc);
  static void setWordLayout(KwpDoc* doc, bool on);
  static void setHwpLayout(KwpDoc* doc, bool on);
  static void setReflow(KwpDoc* doc, bool on);
  // Source types 1 (HTML), 14 (web archive) and 17, which layout treats alike.
  static bool htmlFamily(const KwpDoc* doc);
  static bool layout1120Of(const KwpDoc* doc);
};
