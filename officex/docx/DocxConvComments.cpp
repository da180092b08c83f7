// Comments in the converter: a comment an anchor names becomes a memo of
// the document, its range marked by memo cells (kind 5) whose code is the
// memo's id: a start marker at w:commentRangeStart (or at a reference
// without a range) and an end marker at w:commentRangeEnd.
#include <cstring>
#include <new>

#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpMemo.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "officex/docx/DocxXml.h"

namespace {

constexpr uint8_t kMemoStart = 193;
constexpr uint8_t kMemoEnd = 194;

KrString toKrString(const std::u16string& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
}

}  // namespace

void DocxConv::appendMarker(uint16_t code, uint8_t kind, uint8_t flags) {
  if (m_inPara) {
    KwpChar c;
    c.set(code, runIndex(), kind, flags);
    m_cells.push_back(c);
    return;
  }
  // Between paragraphs: the marker waits for the next paragraph's start.
  if (m_pendingMarks.size() < 256) m_pendingMarks.push_back({code, kind, flags});
}

bool DocxConv::placeCommentStart(const XmlElementInfo* element, int32_t mode) {
  DocxComments* comments = m_reader->comments();
  DocxComment* comment = comments != nullptr ? comments->find(DocxAttr(element, "w:id")) : nullptr;
  if (comment == nullptr) return false;
  if (comment->memoId >= 0) return mode == 1;
  KwpMemo* memo = nullptr;
  try {
    memo = new KwpMemo();
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    return false;
  }
  std::u16string text = comment->text;
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  memo->setText(toKrString(text));
  memo->setAuthor(toKrString(comment->author));
  memo->initials = toKrString(comment->initials);
  memo->date = toKrString(comment->date);
  bool stored = false;
  const int32_t id = m_doc->m_memos.insertWithLowestFreeId(memo, &stored);
  if (!stored || id < 0 || id > 0xFFFF) {
    if (!stored) delete memo;
    KrSetErrorCode(-1);
    return false;
  }
  comment->memoId = id;
  appendMarker(static_cast<uint16_t>(id), kKwpCharMemo, kMemoStart);
  if (mode == 1) appendMarker(static_cast<uint16_t>(id), kKwpCharMemo, kMemoEnd);
  return true;
}

bool DocxConv::commentAnchor(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (std::strcmp(e->name, "w:commentRangeStart") == 0) {
    placeCommentStart(e, 0);
  } else if (std::strcmp(e->name, "w:commentRangeEnd") == 0) {
    placeCommentEnd(e);
  } else {
    return false;
  }
  frame->flags |= kXmlSkip;
  return true;
}

void DocxConv::placeCommentEnd(const XmlElementInfo* element) {
  DocxComments* comments = m_reader->comments();
  DocxComment* comment = comments != nullptr ? comments->find(DocxAttr(element, "w:id")) : nullptr;
  if (comment == nullptr || comment->memoId < 0) return;
  appendMarker(static_cast<uint16_t>(comment->memoId), kKwpCharMemo, kMemoEnd);
}
