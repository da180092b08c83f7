// Relayout after edits: the smallest relayout that restores a consistent
// layout after lines changed, and the redraw of what moved. Layout runs
// from the first changed line and stops at the first line after the range
// whose layout converges (the driver's stop rule), so an edit touches only
// the changed range, not the document.
#pragma once

#include <cstdint>

#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpObjRing;
class KwpPage;

namespace KwpLayout {

// Redraw flags: 0x02 the lines below moved too, 0x08 from the text's start.
constexpr int32_t kRedrawBelow = 0x02;
constexpr int32_t kRedrawFromStart = 0x08;

// Answers the end line of the relayout (null: to the end of the text).
KwpLine* relayoutRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags,
                       bool doLayout);
// Relays the text around the anchor of a frame anchored to text, and
// outward through the frames that enclose it. 1 when anything was relaid.
int32_t relayoutAnchor(KwpDoc* doc, KwpFrame* frame, bool respectPageTarget);
// A range inside a table cell (the row walk follows with the table model).
int32_t relayoutTableRange(KwpDoc* doc, KwpFrame* cellFrame, KwpLine* firstLine, KwpLine* lastLine,
                           int32_t mode, int32_t flags);
// The text affected by a set of floating objects after a move or resize.
int32_t relayoutForObjects(KwpDoc* doc, KwpObjRing* objects);
// Lays out the lines left pending from the paragraph of `first` on, one
// converging run at a time, until `gap` lines in a row were found laid out
// (a negative gap: to the end of the text). For edits that touched many
// places (formatting a range, replacing all) without a relayout each.
void relayoutPendingLines(KwpDoc* doc, KwpLine* first, int32_t gap);

// Pages left pending. An edit made inside a DeferScope lays out the
// edited range and the body up to the scope's page; a pass that has not
// met the old layout again by then stops before the first line on a later
// page and leaves the rest pending (documents of 50 pages and more, page
// view; shorter ones keep their keep rules and are laid out whole).
class DeferScope {
 public:
  DeferScope(KwpDoc* doc, int32_t lastPage);
  ~DeferScope();
  DeferScope(const DeferScope&) = delete;
  DeferScope& operator=(const DeferScope&) = delete;

 private:
  KwpDoc* m_pDoc;
  int32_t m_nSaved;
};
// The first page an edit left pending, 0 when the layout is complete.
int32_t pendingPage(const KwpDoc* doc);
// Lays out what edits left pending, up to the end of page `toPage` (0: to
// the end of the text). 1 while pages past it are still pending.
int32_t layoutPendingPages(KwpDoc* doc, int32_t toPage);

}  // namespace KwpLayout
