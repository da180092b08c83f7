// The summary-information property sets of compound documents
// ("\005SummaryInformation", "\005DocumentSummaryInformation", or one mixed
// summary stream of HWP documents). Only the first section of a stream is
// applied, and only the identifiers and value types the document information
// shows. The filled records go to the current document's properties object.
#pragma once

#include <cstdint>

class KrStorage;
class KrStream;
class KrSummaryInfo;
class KrDocSummaryInfo;

class OlePropertySet {
 public:
  OlePropertySet() = default;
  ~OlePropertySet();
  OlePropertySet(const OlePropertySet&) = delete;
  OlePropertySet& operator=(const OlePropertySet&) = delete;

  // Reads the two streams (either alone gives what it holds; 0 and nothing
  // read when both are missing), hands the records to the current document
  // and answers 1.
  int32_t open(KrStorage* storage);
  // One mixed stream filling both records; 0 for no stream.
  int32_t readSummaryStream(KrStream* stream);
  // A workbook's property sets: a 16-bit or FILETIME value under an
  // identifier the records do not keep is read and passed over (by default
  // it ends the section), and a vector of 8-bit texts keeps its last text
  // under the value's identifier.
  void setWorkbookRules(bool on) { m_bWorkbookRules = on; }

  // The records read (owned by this object), or null.
  const KrSummaryInfo* summary() const { return m_summary; }
  const KrDocSummaryInfo* docSummary() const { return m_docSummary; }

 private:
  void readStream(KrStream* stream);
  bool apply(uint32_t id, const uint8_t* value, uint32_t available);
  bool applyText(uint32_t id, uint16_t type, const uint8_t* data, uint32_t left, uint32_t* used);
  void handOver();

  uint16_t m_kind = 0;                       // 0 summary, 1 document summary, 2 mixed
  bool m_bWorkbookRules = false;
  KrSummaryInfo* m_summary = nullptr;        // owned
  KrDocSummaryInfo* m_docSummary = nullptr;  // owned
};
