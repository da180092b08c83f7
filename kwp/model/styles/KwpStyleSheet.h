// KwpStyleSheet: the document's named styles, a vector of owned styles kept
// in ascending id order. It always starts with "Standard" (id 1, every
// attribute defined) followed by the built-in styles of layout. Ids are
// dense from 1: addStyle gives the smallest free id, so ids freed by
// removeById are reused. addStyle stores a copy; callers keep their styles.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/styles/KwpStyle.h"

class KrString;
class KwpCharChange;
class KwpDoc;
struct KwpParaChange;

// The index of the font-list record of a face name in the document's font
// table (added when missing); -1 for an empty name or a table that cannot
// grow. Styles and table styles keep face names and re-derive their indexes
// through it.
int32_t KwpFontIndexOfFace(KwpDoc* doc, const KrString& face);

class KwpStyleSheet : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpStyleSheet();
  ~KwpStyleSheet() override;
  KwpStyleSheet(const KwpStyleSheet&) = delete;
  KwpStyleSheet& operator=(const KwpStyleSheet&) = delete;

  // Destroys every style and empties the sheet (no "Standard" afterwards).
  void clear() override;
  // clear, then "Standard" and the built-in styles again.
  void reset();

  KwpStyle* getAt(int32_t index) const {
    return index >= 0 ? static_cast<KwpStyle*>(at(static_cast<uint32_t>(index))) : nullptr;
  }
  int32_t getCount() const { return static_cast<int32_t>(size()); }
  KwpStyle* findById(int32_t id) const;
  KwpStyle* findByName(const KrString& name) const;
  // Adds a copy under the smallest free id and answers the id; 0 for a
  // name already in use.
  int32_t addStyle(const KwpStyle& style);
  // Takes ownership of style at index (0 to count); other indexes and a
  // failed growth leave the sheet unchanged and the caller owning it.
  bool insertAt(int32_t index, KwpStyle* style);
  // Removes n styles from index; the caller has destroyed them.
  void removeRange(int32_t index, int32_t n);
  bool removeById(int32_t id);
  void copyFrom(const KwpStyleSheet& source);
  // Re-derives every style's font indexes from its face names.
  void resolveFonts(KwpDoc* doc);

  // Adds each of the ten built-in styles whose name the sheet lacks, in
  // their fixed order ("KO_Heading1".."KO_Heading6", "Bullet", "Numbering",
  // "HTML Address").
  void addBuiltinStyles();
  // The id of the style of that name, created first when missing ("header"
  // and "footer" get a centre and a right tab, "footnote" and "endnote"
  // superscript and 150 % spacing); its records are found or added in the
  // document's pools and their indexes written out. 0 when it cannot be made.
  int32_t findOrAddByName(KwpDoc* doc, const KrString& name, int32_t* outCharIndex,
                          int32_t* outParaIndex);

  // The style whose id is the style's basedOn; null when basedOn is 0 or
  // names no style.
  KwpStyle* findParent(const KwpStyle* style) const;
  // The style's character (paragraph) record and mask, with the parent's
  // attributes the style does not set beneath them; false without a style
  // or request.
  bool resolveCharProps(const KwpStyle* style, KwpCharChange* request) const;
  bool resolveParaProps(const KwpStyle* style, KwpParaChange* request) const;
  // As addStyle, but a style of the same name is overwritten (keeping its
  // id); a basedOn equal to the stored style's id becomes 0. The id.
  int32_t addOrReplaceStyle(const KwpStyle& style);

  uint32_t sheetWord = 0;

 protected:
  void deleteItem(void* item) override;

 private:
  void addStandard();
};
