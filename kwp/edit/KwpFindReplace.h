// KwpFindReplace: find and replace over the document's text. It holds the
// pattern, the replacement and the options of a search, the range of the
// current match, and the position the search started from; it selects each
// match through the caret, replaces it with an undo record, replaces all
// matches as one undo step, and (KwpFindAllReplace) collects every match
// into a result list for the find-all panel.
//
// Matching works on text cells only: object anchors, marks and numbering
// labels never match. Without matchCase both sides fold through the
// engine's lower-casing table (KrToLowerW); searching forwards a precomposed
// Vietnamese letter also matches its base letter followed by a combining
// mark, in the pattern or in the text.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"

class KwpDoc;
class KwpLine;
class KwpView;

// The host's find request: a flag byte at 16 (match case when non-zero), a
// flag byte at 18 (whole word when non-zero) and, from byte 20, the pattern
// as zero-terminated UTF-8.
struct KwpFindRequest {
  uint8_t reserved0[16];
  uint8_t matchCase;
  uint8_t reserved1;
  uint8_t wholeWord;
  uint8_t reserved2;
  char pattern[260];
};
static_assert(sizeof(KwpFindRequest) == 280, "find request layout");

// One match of a find-all search: where it starts, kept free of line
// addresses (layout may rebuild lines while the list is shown), and its
// length in cells.
struct KwpFindResult {
  KwpUndoItem start;
  int32_t length;
};

class KwpFindReplace : public KwpObject {
 public:
  static constexpr int32_t kMaxPattern = 259;
  static constexpr int32_t kMaxCandidates = 300000;
  static constexpr int32_t kReplaceRounds = 100;

  KwpFindReplace();
  ~KwpFindReplace() override;
  KwpFindReplace(const KwpFindReplace&) = delete;
  KwpFindReplace& operator=(const KwpFindReplace&) = delete;

  void reset();
  // Copies the text (cut to 259 units); a missing or empty text gives length 0.
  void setFindText(const uint16_t* text, int32_t length);
  void setReplaceText(const uint16_t* text, int32_t length);
  // Host attribute flags: 0x20 bold, 0x40 italic, 0x80 underline, 0x1000
  // subscript, 0x2000 superscript, 0x100 strike-through, 0x200 outline,
  // 0x10000 embossed, 0x20000 engraved; the flags become the mask.
  void setFindFormat(uint32_t hostFlags);
  void setReplaceFormat(uint32_t hostFlags);
  // reset, and a selection of the document's caret collapses to the caret.
  void resetAndDeselect(KwpDoc* doc);

  // The next match from the range in the search direction: 1 found (the
  // range holds it and matchSelected is set), 0 none, -1 without a pattern.
  int32_t findNext(KwpDoc* doc);
  // The next text character whose record holds the find format.
  int32_t findNextFormat(KwpDoc* doc);
  // One find step from the caret: 1 found and selected, 2 nothing found, 16
  // the search has come back to where it began (or found nothing after
  // wrapping), 0 while replacing all.
  int32_t findCommand(KwpView* view, bool formatOnly, bool keepSelection);
  // Replaces the selected match and finds the next: 51 replaced (16 when the
  // search then came back to its start), 1 not replaced but found, 2 nothing
  // found.
  int32_t replaceCommand(KwpView* view, bool formatOnly);
  // Replaces the selected match: 1, or 0 without one. `at`, when given,
  // is the match's start already saved.
  int32_t replaceOne(KwpDoc* doc, bool show, const KwpUndoItem* at = nullptr);
  // Every match from the start of the text, as one undo step; the number of
  // replacements. Between rounds of kReplaceRounds the time slice is checked
  // (the engine may take the turn back and return to this call).
  int32_t replaceAll(KwpView* view);

  // The position the search started from and whether it passed the end of
  // the text (the driver's wrap test).
  const KwpUndoItem& startMark() const { return m_startMark; }
  bool hasWrapped() const { return wrapped != 0; }

  // ---- members, in the order of the record ----
  uint8_t findText8[256];
  uint8_t replaceText8[256];
  uint8_t pad[2];
  uint16_t findText[kMaxPattern + 1];
  KrString findName;
  uint16_t replaceText[kMaxPattern + 1];
  KrString replaceName;
  int32_t findLength = 0;
  int32_t replaceLength = 0;
  KwpParaRange range;
  KwpTextPos searchOrigin;
  uint8_t wholeWord = 0;
  uint8_t matchCase = 0;
  uint8_t backward = 0;
  uint8_t replacingAll = 0;
  uint8_t matchSelected = 0;
  uint8_t spare = 0;
  KwpCharProps findFormat;
  KwpCharProps replaceFormat;
  uint32_t findFormatMask = 0;
  uint32_t replaceFormatMask = 0;
  uint32_t wrapped = 0;
  KwpTextPos stopPos;
  uint8_t searchMode = 0;
  uint16_t progressStep = 0;
  uint32_t lastWord = 0;

 protected:
  // Loads the range from the caret (Algorithms: initialising the range).
  void initFromCaret(KwpDoc* doc);
  // Whether the cells from (line, index) on match the pattern forwards;
  // the place after the match when they do.
  bool matchesForward(KwpLine* line, int32_t index, KwpTextPos* end) const;
  // Whether the cells before (line, index) match the pattern backwards; the
  // place before the match when they do.
  bool matchesBackward(KwpLine* line, int32_t index, KwpTextPos* begin) const;
  bool wordBounded(const KwpTextPos& begin, const KwpTextPos& end) const;
  int32_t searchForward(KwpDoc* doc, const KwpTextPos& from);
  // Search modes 2 and 3: the progress value advances by 8 for each of the
  // fifteen steps of the document's height the scanned line's top passes.
  void reportProgress(KwpDoc* doc, const KwpLine* line);
  int32_t searchBackward(KwpDoc* doc, const KwpTextPos& from);

  KwpUndoItem m_startMark;
  KwpUndoItem m_currentMark;

 private:
  // The start of the search run (the first match shown), the test that a
  // wrapped search reached it again, and its shift by replacements made
  // before it in the same paragraph.
  void noteRunStart(KwpDoc* doc);
  bool reachedRunStart(KwpDoc* doc);
  void shiftRunStart(const KwpUndoItem& at, int32_t delta);
};

class KwpFindAllReplace : public KwpFindReplace {
 public:
  // Hits collected per pass before the time slice is checked.
  static constexpr int32_t kHitsPerPass = 256;

  KwpFindAllReplace() = default;
  ~KwpFindAllReplace() override = default;

  // Collects every match from the start of the text: -1 without a pattern
  // or without a match, 0 for a single match, else the index of the first
  // hit at or after the caret's selection (0 when there is none).
  int32_t findAll(const KwpFindRequest& request);
  // The same with a UTF-16 pattern.
  int32_t findAll(const uint16_t* pattern, int32_t length, bool caseSensitive, bool wholeWords);
  const KwpFindResult* resultAt(int32_t i) const;
  // The places before and after hit i in the present text; false when the
  // hit no longer resolves.
  bool resolveHit(KwpDoc* doc, int32_t i, KwpTextPos* start, KwpTextPos* end) const;
  int32_t resultCount() const { return static_cast<int32_t>(m_results.size()); }
  void clearResults();

  // The hit the panel shows (the refresh resets it to 0).
  int32_t currentHit = 0;

 private:
  std::vector<KwpFindResult> m_results;
};
