// Reads a document built by the tests' fixtures and converts it into a
// word-processor document, as the open road does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "word/DocConverter.h"
#include "word/DocImporter.h"

class KwpDoc;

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
