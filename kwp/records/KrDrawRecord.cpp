/*
 * Gives drawing records defaults that carry no fields in the stream, the shared rectangle fields,
 * and an owned alternate rectangle allocated on first use.
 */
#include "kwp/records/KrDrawRecord.h"

#include "common/context/KrHeap.h"
#include "common/streams/KrIODevice.h"
#include "common/streams/KrRecordStream.h"

int32_t KrDrawRecord::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  return body.finish();
}

int32_t KrDrawRecord::write(KrIODevice*) const { return 0; }

void KrDrawRecord::serialSize(int64_t*) const {}

int32_t KrDrawRecord::readRect(KrRecordReader& body) {
  body.i32(&x);
  body.i32(&y);
  body.i32(&w);
  body.i32(&h);
  // The count covers the whole body so far, so it is 16 only when the rectangle comes first.
  return static_cast<int32_t>(body.consumed());
}

void KrDrawRecord::writeRect(KrRecordWriter& body) const {
  body.i32(x);
  body.i32(y);
  body.i32(w);
  body.i32(h);
}

KrAltRectRecord::~KrAltRectRecord() { clearAltRect(); }

void KrAltRectRecord::setAltRect(int32_t ax, int32_t ay, int32_t aw, int32_t ah) {
  if (m_pAlt == nullptr) {
    m_pAlt = static_cast<int32_t*>(KrMalloc(static_cast<int32_t>(4 * sizeof(int32_t))));
    if (m_pAlt == nullptr) return;
  }
  m_pAlt[0] = ax;
  m_pAlt[1] = ay;
  m_pAlt[2] = aw;
  m_pAlt[3] = ah;
}

void KrAltRectRecord::clearAltRect() {
  if (m_pAlt != nullptr) KrFree(m_pAlt);
  // Null marks the rectangle as absent: the getters fall back to the record's own, and a second
  // clear frees nothing.
  m_pAlt = nullptr;
}
