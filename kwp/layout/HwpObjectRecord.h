// HwpObjectRecord: the record of an object that came from an HWP file (kind
// 7): the raw HWP records it was read from and the version of their source
// (3 or 5), so that the object can be extracted by the matching importer.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/layout/HwpRecList.h"
#include "kwp/layout/OleObject.h"

class HwpObjectRecord : public OleObject {
 public:
  int32_t recordClass() const override { return 7; }

  // The extraction of each HWP importer; answers what extract() returns.
  using Extractor = int32_t (*)(const HwpObjectRecord& record);

  HwpObjectRecord(int32_t word, const KrString& name, const HwpRecList& records,
                  int32_t sourceVersion);
  // The copy that frame duplication makes: kind 7, storage mode 1, no base
  // name; the source's word, name, version and records.
  explicit HwpObjectRecord(const HwpObjectRecord& source);
  ~HwpObjectRecord() override;
  HwpObjectRecord& operator=(const HwpObjectRecord&) = delete;

  // The extraction of the record's source version; 0 for any other version.
  int32_t extract() override;

  // The HWP importers register their extractions here (null: none, which
  // extracts nothing).
  static void setExtractors(Extractor hwp30, Extractor hwp50);

  int32_t m_twoWords[2];
  int32_t m_nWord;
  KrString m_name;
  HwpRecList m_records;
  int32_t m_nSourceVersion;
  // Bit 0: the object is a chart (its contents name one).
  uint8_t m_nOleFlags = 0;
};
