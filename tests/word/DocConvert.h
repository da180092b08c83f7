// Reads a document built by the tests' fixtures and converts it into a
// word-processor document, as the open road does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "word/DocConverter.h"
#include "word/DocImporter.h"

// Parses the two streams (and the "Data" stream, when given) and converts
// them into `doc`; a stream that does not parse or convert is a fatal
// failure of the calling test (call it under ASSERT_NO_FATAL_FAILURE).
inline void ConvertDoc(KwpDoc* doc, const std::vector<uint8_t>& word,
                       const std::vector<uint8_t>& table,
                       const std::vector<uint8_t>& data = std::vector<uint8_t>()) {
  DocImporter importer;
  ASSERT_TRUE(importer.parse(word, table, data));
  DocConverter converter(&importer, doc);
  ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
}

// The frame of the table a header holds: the first table among the
// document's extra frames whose anchor line stands in a header frame; null
// when none does.
inline KwpFrame* HeaderTableFrame(KwpDoc* doc) {
  for (KwpFrame* f = doc->m_extraFrames.first(); f != nullptr; f = doc->m_extraFrames.next(f)) {
    if (f->table() == nullptr || f->m_pAnchorLine == nullptr) continue;
    const KwpFrame* owner = f->m_pAnchorLine->ownerFrame();
    if (owner != nullptr && owner->m_nType == kKwpFrameHeader) return f;
  }
  return nullptr;
}
