// KwpClipBlock: a self-contained piece of a word-processor document for the
// clipboard and for text drags: lines of text with copies of the character
// and paragraph records they use. Inserting a block into a document
// re-indexes those records into the target's pools, so a block made in one
// document pastes into another. Blocks live in memory; the engine keeps the
// last copied one (KwpClipBlock::current) until the next copy replaces it.
//
// Pasted into another document, the text names that document's fonts (by
// face), styles (by name; a missing style comes with the styles it is
// based on) and list definitions.
//
// Footnote and endnote references are carried with the text of their
// notes (numbered within the block; a paste gives them the numbers of their
// new place). Object anchors come with copies of their frames, which a
// paste into the same document places anew. Pasted into another document,
// pictures, drawn shapes, ink, charts, text boxes and tables (their text
// renamed like the lines, each table under a new id), embedded objects
// whose records stand alone, and groups of them come as well, their pictures added to that document's cache from the picture
// files of the block's document (the clipboard goes whenever a document
// does, so that document is there while its block is the clipboard's);
// objects in a box's or a cell's text and embedded objects whose data
// their document's package holds stay behind, so a block never names a frame, picture or record of another
// document. The field records (links) that field marks
// name come as copies too: pasted into another document each is added
// there once under an identifier of that document, which the marks take.
// Memo marks are left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/text/KwpParaProps.h"

struct KwpChar;
class KwpDoc;
class KwpFieldBase;
class KwpFrame;
class KwpFrameList;
class KwpLinkedText;
class KwpNumbering;
class KwpStyle;

class KwpClipBlock : public KwpObject {
 public:
  enum Kind : int32_t { kObjects = 1, kText = 2, kInlineObject = 4, kCells = 5 };

  KwpClipBlock();
  ~KwpClipBlock() override;
  KwpClipBlock(const KwpClipBlock&) = delete;
  KwpClipBlock& operator=(const KwpClipBlock&) = delete;

  // A text block holding the copy of the document's text selection; null
  // without a range selection or when nothing of it is text.
  static KwpClipBlock* fromSelection(KwpDoc* doc);
  // Takes a list of lines (owned from now on), copying the records of the
  // document's pools that they use.
  bool captureLines(KwpDoc* doc, KwpLinkedText* taken);

  // Whether the block's records agree with its lines: every line's
  // paragraph record and every cell's character record is one the block
  // holds, and the counts of the block match what it carries. A block that
  // does not is never inserted.
  bool isConsistent() const;
  // New lines for `target` (the caller owns the list): the block's lines
  // copied with their character and paragraph records found or added in
  // the target's pools; null for an inconsistent block or without memory.
  KwpLinkedText* linesFor(KwpDoc* target) const;
  // Places copies of the block's frames for the object anchors of text
  // (lines made by linesFor) in the target's frame list (the header and
  // footer list with headerFooter), each under a new identifier that the
  // anchor takes; anchors without a frame to place leave the text. The
  // frames placed, or -1 without memory; placed collects them.
  int32_t placeFrames(KwpDoc* target, KwpLinkedText* text, bool headerFooter,
                      std::vector<KwpFrame*>* placed) const;
  // The same for the text of the block's footnotes (kind 1) or endnotes
  // (kind 4), numbered 1.. in the order of their references; null when the
  // block holds none.
  KwpLinkedText* notesFor(KwpDoc* target, int32_t noteKind) const;
  // The text: every text character, a paragraph end as CR LF, another
  // character as a space.
  // Text blocks give their lines, a block of one text frame that frame's
  // lines, and a table (copied cells, or one table frame) its table text;
  // an empty table gives a single space.
  void toPlainText(KrString* out) const;
  // Row by row and cell by cell, the text characters of each cell without
  // paragraph ends, other characters as spaces, a tab between two cells.
  void tablePlainText(KrString* out) const;
  // Writes the block for the host's clipboard as an HTML page in the
  // engine's next clipboard folder (its rendered pictures beside it) and
  // gives the file's path in outPath. Only a text block with lines, or an
  // object or cell block with frames, of a document still open; 1 when the
  // file was written, else 0.
  int32_t writeHtmlFile(std::string* outPath = nullptr) const;
  // Whether a cell's character is text through the block's records.
  bool isTextChar(uint16_t propIndex, uint16_t code, uint8_t kind, uint8_t flags) const;

  // The engine's clipboard block (owned by the clipboard slot), or null.
  static KwpClipBlock* current();
  // Replaces the clipboard block (null empties the slot).
  static void setCurrent(KwpClipBlock* block);

  int32_t kind = kText;
  KwpLinkedText* lines = nullptr;  // owned
  // The text of the notes the lines refer to, numbered 1.. in the order of
  // their references (the references' codes in the lines are those
  // numbers); owned, null when there are none.
  KwpLinkedText* footnotes = nullptr;
  KwpLinkedText* endnotes = nullptr;
  // The copied frames of an object block (kind 1), or those the object
  // anchors of a text block name, on no page; owned.
  KwpFrameList* frames = nullptr;
  // The number of the page the capture started on.
  int32_t pageNumber = 0;
  // The records the lines name, at their index in the source pools; the
  // handles the lines' cells and paragraphs hold index these tables.
  std::vector<KwpCharProps> charRecords;
  std::vector<uint8_t> charRecordUsed;
  std::vector<KwpParaProps> paraRecords;
  std::vector<uint8_t> paraRecordUsed;
  int32_t objectId = -1;
  int32_t bodyFlag = 0;
  int32_t importMode = 0;
  int32_t nextItem = 0;
  int32_t itemCount = 0;  // the lines the block carries
  int32_t sourceStamp = 0;
  uint8_t usesNumbering = 0;
  // What the records and lines name in their own document, for a paste
  // into another: the font records at their source index, the styles (with
  // those they are based on) and the list definitions by source id.
  std::vector<KwpFontRecord> fontRecords;
  std::vector<uint8_t> fontRecordUsed;
  std::vector<std::unique_ptr<KwpStyle>> styles;
  std::vector<std::pair<int32_t, std::unique_ptr<KwpNumbering>>> numberings;
  // The document the lines were taken from (borrowed; read only while
  // the block is the clipboard's).
  KwpDoc* sourceDoc = nullptr;
  // Copies of the field records the field marks name, by source id.
  std::vector<std::pair<int32_t, std::unique_ptr<KwpFieldBase>>> items;

 private:
  // The target's indexes of what the block names, found or added there.
  struct TargetIds;
  void keepFont(KwpDoc* doc, uint16_t index);
  void keepStyle(KwpDoc* doc, int32_t id);
  void keepNumbering(KwpDoc* doc, int32_t id);
  void keepItem(KwpDoc* doc, int32_t id);
  const KwpStyle* styleById(int32_t id) const;
  uint16_t targetFont(KwpDoc* target, uint16_t index, TargetIds* ids) const;
  int32_t targetStyle(KwpDoc* target, int32_t id, TargetIds* ids, int32_t depth) const;
  int32_t targetNumbering(KwpDoc* target, int32_t id, TargetIds* ids) const;
  int32_t targetItem(KwpDoc* target, int32_t id, TargetIds* ids) const;
  // A line of the block's document renamed by the target's records.
  void mapLine(KwpDoc* target, KwpLine* line, TargetIds* ids) const;

  // The text characters of the lines into text (see toPlainText); without
  // paragraphEnds a paragraph end adds nothing.
  void appendPlainText(const KwpLinkedText* list, bool paragraphEnds, std::vector<KrChar>* text) const;
  bool keepRecords(KwpDoc* doc, const KwpLine* line);
  bool captureFrame(KwpDoc* doc, KwpChar* anchor);
  // Points the pictures of a frame copied into another document at that
  // document's cache (each added once a paste, ids in `added`).
  void rehomePictures(KwpDoc* target, KwpFrame* frame, std::vector<std::pair<uint32_t, uint32_t>>* added,
                      int32_t depth) const;
  const KwpFrame* frameById(int32_t id) const;
  bool captureNote(KwpDoc* doc, int32_t noteKind, int32_t number, int32_t blockNumber);
  KwpLinkedText* copyFor(KwpDoc* target, const KwpLinkedText* source, bool notes) const;
  bool consistentLines(const KwpLinkedText* list, bool notes, int32_t* count) const;
};
