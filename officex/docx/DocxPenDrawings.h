// DocxPenDrawings: the pen-drawing part of a DOCX package (the package's
// own relationship of the pen-drawing type, root "CorvanePenDraw"). Each
// "PenDraw" element becomes one stroke record with the number of its "id";
// the elements inside it fill the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kwp/base/KwpPenStroke.h"
#include "xml_parser/XmlReader.h"

class DocxPenDrawings : public XmlHandler {
 public:
  // More strokes than this are not kept (a damaged part cannot grow the
  // list without bound).
  static constexpr size_t kMaxStrokes = 4096;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  const std::vector<std::unique_ptr<KwpPenStroke>>& strokes() const { return m_strokes; }
  // The stroke with that id, or null.
  const KwpPenStroke* find(int32_t id) const;

 private:
  std::vector<std::unique_ptr<KwpPenStroke>> m_strokes;
};
