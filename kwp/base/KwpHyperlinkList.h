// KwpHyperlinkList: the document's hyperlink records. A link is the text
// between two marker cells (kind 1; flag bit 0 the start, bit 1 the end)
// whose code is the link's id; its record holds the target and the last
// known places of the two markers. Ids come from a counter that only
// grows, so no id is used twice in a document. The list owns its records.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/base/KwpObject.h"
#include "kwp/base/KwpTextPos.h"

class KwpDoc;
class KwpLine;
class KwpView;

class KwpLinkRecord : public KwpObject {
 public:
  KwpLinkRecord() = default;
  ~KwpLinkRecord() override = default;
  KwpLinkRecord(const KwpLinkRecord&) = delete;
  KwpLinkRecord& operator=(const KwpLinkRecord&) = delete;

  int32_t id = 0;  // the code of the link's two marker cells
  int32_t word1 = 0;
  int32_t word2 = 0;
  KrString target;
  KwpTextPos start;  // the start marker
  KwpTextPos end;    // the end marker
};

class KwpHyperlinkList {
 public:
  KwpHyperlinkList() = default;
  ~KwpHyperlinkList() { clear(); }
  KwpHyperlinkList(const KwpHyperlinkList&) = delete;
  KwpHyperlinkList& operator=(const KwpHyperlinkList&) = delete;

  // Deletes every record; the counter goes on.
  void clear();
  int32_t count() const { return static_cast<int32_t>(m_records.size()); }
  KwpLinkRecord* at(int32_t i) const {
    return i >= 0 && i < count() ? m_records[static_cast<size_t>(i)] : nullptr;
  }

  // A record with the next id, the target and both places; null without
  // memory (the counter does not move then).
  KwpLinkRecord* add(const KrString& target, const KwpTextPos& start, const KwpTextPos& end);
  KwpLinkRecord* findById(int32_t id) const;
  // Deletes one record of the list (its marker cells stay where they are).
  void removeRecord(KwpLinkRecord* record);
  // Takes the record with the id out of the list and hands it to the
  // caller (who owns it then); null when there is none.
  KwpLinkRecord* takeRecord(int32_t id);
  // The first record with the target, its index in *outIndex (-1 when
  // none).
  KwpLinkRecord* findByTarget(const KrString& name, int32_t* outIndex) const;
  // Walks the flow from `fromLine` (lines holding markers or waiting for
  // layout): the record's start marker sets `start`, its end marker `end`;
  // true when the end was found.
  bool locateMarkers(KwpLine* fromLine, KwpLinkRecord* record) const;
  // The page a link target leads to: the page of a record's start marker,
  // or for a slide part path ("ppt/slides/slide<name>.xml") the slide it
  // names (first, last, next, previous or a number); 0 otherwise.
  int32_t resolveTarget(KwpDoc* doc, const KrString& target, int32_t currentSlide) const;
  // Selects the text of the link with the target: the caret at its start
  // for a link of at most two cells on one line, else the range from start
  // to end. 0 when there is no such link or its markers are gone.
  int32_t gotoLink(KwpDoc* doc, KwpView* view, const KrString& name);
  // Puts a start and an end marker of link `id` around the caret's
  // position or selection; 1 when inserted, 0 when the caret's place is
  // outside its line or the caret holds no position.
  int32_t insertLink(KwpDoc* doc, int32_t id);
  // Takes the two markers of link `id` out of the text (the record stays);
  // 1 when removed. The caret's and the selection's offsets after a marker
  // on its line move back with it.
  int32_t removeLink(KwpDoc* doc, int32_t id);

  // A bookmark of an importer: a record named by the UTF-16 name (at most
  // 255 units) whose two words keep the importer's start and end positions;
  // the record's id (the code its marker cells take), or -1 for an empty
  // name, a name the list holds already, or no memory. The importer writes
  // the marker cells into its text.
  int32_t add(const uint16_t* name, int32_t length, int32_t start, int32_t end);
  // Whether the bookmark with the id is kept.
  bool place(int32_t id) const { return id >= 0 && findById(id) != nullptr; }

 private:
  std::vector<KwpLinkRecord*> m_records;  // owned
  int32_t m_nCounter = 0;
};
