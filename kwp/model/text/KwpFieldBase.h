// KwpFieldBase: the base of the document's numbered field objects. A field
// lives in the document's KwpFieldList under a small id; the text names it
// with a field-mark cell (kind 4) whose code is that id.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

class KwpDoc;
class KwpLine;
struct KwpTextPos;

class KwpFieldBase {
 public:
  KWP_ENGINE_HEAP_NEW

  static constexpr int32_t kKind = 28;
  static constexpr int32_t kResultKind = 43;
  static constexpr int32_t kFormKind = 58;

  KwpFieldBase();
  virtual ~KwpFieldBase();
  KwpFieldBase(const KwpFieldBase&) = delete;
  KwpFieldBase& operator=(const KwpFieldBase&) = delete;

  // Writes the field's text into the line at the offset (insertText without
  // a mark); 0 when the line is shorter than the offset.
  virtual int32_t insertIntoLine(KwpLine* line, int32_t offset);

  // The field's text written into the line at the position as a field run
  // (marker cells of kind 4 whose flags say text, plus bits 7 and 6 of the
  // field's marker tests). With mark the caret selects the run. 1, or 0 when
  // the line is shorter than the position or memory fails.
  int32_t insertText(KwpDoc* doc, KwpLine* line, int32_t position, bool mark, bool flags);
  // The field's text at the start of the document's selection (the caret
  // without one), selected afterwards; out (may be null) receives the
  // position it went to. split asks for run boundaries at both ends of the
  // selection (cells carry their own properties, so there is nothing to
  // split). 1, or 0 without a caret line or when the text cannot go in.
  virtual int32_t insertAtSelection(KwpDoc* doc, KwpTextPos* out, bool flag, bool split,
                                    bool flags);
  // One field-start cell (kind 4, flags 1) whose code is the field's id at
  // the position; the document's field cursor goes past it.
  int32_t insertStartMark(KwpDoc* doc, KwpLine* line, int32_t position);
  // Result fields (kind 43) only: a field-end cell (kind 4, flags 2) at the
  // position; the cells back to the field's start mark (over earlier lines
  // too) become field-run cells and the field's text (a no-break space
  // read as a space). The field cursor goes past the end cell.
  int32_t insertResult(KwpDoc* doc, KwpLine* line, int32_t position);
  // Whether the field's marker cells carry flag bit 7 / bit 6.
  virtual bool markerBit7() const { return false; }
  virtual bool markerBit6() const { return true; }

  // Base copy: kind, id, name and text.
  void copyBase(const KwpFieldBase& source);
  // Replaces the text by count units (a private zero-terminated copy); null
  // or 0 leaves no text.
  bool setText(const uint16_t* units, int32_t count);

  int32_t fieldKind;
  int32_t fieldId;  // unique in the list; 0 for the list's placeholder
  KrString fieldName;
  uint16_t* fieldText;  // owned (KrMalloc), zero-terminated, or null
  int32_t fieldTextLength;
};
