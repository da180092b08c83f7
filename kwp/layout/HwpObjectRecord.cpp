/*
 * Carries a name and a record list as an OLE object of kind 7 and passes itself to an extractor
 * function picked by source version, 3 or 5. The two extractors are shared by all instances and
 * start out null. Until setExtractors has supplied the matching one, or for another version,
 * extract answers 0.
 */
#include "kwp/layout/HwpObjectRecord.h"

namespace {

HwpObjectRecord::Extractor g_hwp30 = nullptr;
HwpObjectRecord::Extractor g_hwp50 = nullptr;

constexpr int32_t kKindHwp = 7;

}  // namespace

HwpObjectRecord::HwpObjectRecord(int32_t word, const KrString& name, const HwpRecList& records,
                                 int32_t sourceVersion)
    : OleObject(kKindHwp, 1, nullptr),
      m_twoWords{0, 0},
      m_nWord(word),
      m_name(name),
      m_records(records),
      m_nSourceVersion(sourceVersion) {}

// m_twoWords starts at zero in the copy and is not taken from the source.
HwpObjectRecord::HwpObjectRecord(const HwpObjectRecord& source)
    : OleObject(kKindHwp, 1, nullptr),
      m_twoWords{0, 0},
      m_nWord(source.m_nWord),
      m_name(source.m_name),
      m_records(source.m_records),
      m_nSourceVersion(source.m_nSourceVersion),
      m_nOleFlags(source.m_nOleFlags) {}

HwpObjectRecord::~HwpObjectRecord() {
  m_records.clear();
  m_name = KrString();
  releaseName();
}

int32_t HwpObjectRecord::extract() {
  Extractor fn = m_nSourceVersion == 3 ? g_hwp30 : m_nSourceVersion == 5 ? g_hwp50 : nullptr;
  return fn != nullptr ? fn(*this) : 0;
}

void HwpObjectRecord::setExtractors(Extractor hwp30, Extractor hwp50) {
  g_hwp30 = hwp30;
  g_hwp50 = hwp50;
}
