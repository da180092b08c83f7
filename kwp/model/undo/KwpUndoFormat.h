// Undo records of formatting: the character records of a stretch of text
// (kind 2034), the caret's typing properties (2080), the paragraph
// attributes of a run of paragraphs (2070: record index, style, list, level
// and number) and the letter case of a range (2118). Each is an exchange:
// one routine serves undo and redo, putting the saved state into the text
// and keeping the state it replaced. KwpUndoBatchScope gathers the records
// of one command into a single entry.
#pragma once

#include <cstdint>
#include <vector>

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/undo/KwpUndoManager.h"

class KwpDoc;
class KwpLine;

enum : int32_t {
  kKwpUndoCharFormat = 2034,
  kKwpUndoParaFormat = 2070,
  kKwpUndoTypingProps = 2080,
  kKwpUndoLetterCase = 2118,
};

// The character record index of every cell from a position on.
class KwpUndoCharFormat : public KwpObject {
 public:
  KwpUndoItem start;
  std::vector<uint16_t> indexes;
};

// The caret's typing properties at a position.
class KwpUndoTypingProps : public KwpObject {
 public:
  KwpUndoItem position;
  KwpCharProps props;
};

// One paragraph's attributes: every line's record index (the first line's
// when the line count changed), style id, list id, level bits, number and
// restart mark.
struct KwpUndoParaState {
  std::vector<int32_t> lineIndexes;
  int32_t styleId = 1;
  int32_t listId = 0;
  uint8_t level = 0;
  uint16_t number = 0;
  uint8_t restart = 0;
};

class KwpUndoParaFormat : public KwpObject {
 public:
  KwpUndoItem start;  // offset 0 of the first paragraph
  std::vector<KwpUndoParaState> paragraphs;
};

// The codes the changed letters of a range had, in text order.
class KwpUndoRangeBuffer : public KwpObject {
 public:
  KwpUndoItem start;
  KwpUndoItem end;
  std::vector<uint16_t> codes;
};

// The records of one command as one undo entry (a no-op without a manager).
class KwpUndoBatchScope {
 public:
  explicit KwpUndoBatchScope(KwpUndoManager* manager) : m_pManager(manager) {
    if (m_pManager != nullptr) m_pManager->beginBatch();
  }
  ~KwpUndoBatchScope() {
    if (m_pManager != nullptr) m_pManager->endBatch();
  }
  KwpUndoBatchScope(const KwpUndoBatchScope&) = delete;
  KwpUndoBatchScope& operator=(const KwpUndoBatchScope&) = delete;

 private:
  KwpUndoManager* m_pManager;
};

namespace KwpUndoFormat {

// Each captures the state before a change and records it with the
// document's undo manager (unless recording is off); false when nothing
// was recorded, in which case the caller resets the history when it changes
// the text anyway.
// The cells from (startLine, startIndex) up to (endLine, endIndex), along
// the flow.
bool recordCharFormat(KwpDoc* doc, KwpLine* startLine, int32_t startIndex, KwpLine* endLine,
                      int32_t endIndex);
bool recordTypingProps(KwpDoc* doc);
// The paragraphs from the one holding firstLine to the one holding lastLine.
bool recordParaFormat(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine);
bool recordLetterCase(KwpDoc* doc, KwpLine* startLine, int32_t startIndex, KwpLine* endLine,
                      int32_t endIndex, const uint16_t* codes, int32_t count);
// Whether recording is off (the environment's no-undo switch).
bool recordingOff();

}  // namespace KwpUndoFormat

// The undo manager's routine for the kinds above: 1 applied, 0 failed (or
// not one of these kinds).
int32_t KwpUndoApplyFormat(KwpDoc* doc, int32_t kind, KwpObject* record, bool redo);
