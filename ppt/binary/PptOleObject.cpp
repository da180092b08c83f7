/*
 * Makes embedded-object records that share one copy of the storage bytes, and unpacks them only on
 * request. PptOleSource::createRecord and copyWithSource hand out new records, null when memory
 * runs out; each builds its own stream and reader in its first extract, so copies share no reading
 * position.
 */
#include "ppt/binary/PptOleObject.h"

#include <new>

#include "common/text/KrString.h"
#include "image/KrOleObject.h"
#include "storage/KrStream.h"

namespace {

KrString* nameOf(const std::u16string& path) {
  if (path.empty()) return nullptr;
  return new KrString(reinterpret_cast<const KrChar*>(path.data()), static_cast<uint32_t>(path.size()));
}

}  // namespace

PptOleObject::PptOleObject(int32_t type, const std::u16string& path, std::shared_ptr<const std::vector<uint8_t>> record)
    : OleObjectRecord(KrOleObject::kPptRecord, 1, nameOf(path), type, 0), m_record(std::move(record)) {}

PptOleObject::~PptOleObject() {
  // The object reads from the stream, so it goes first.
  delete m_object;
  delete m_stream;
}

OleObject* PptOleObject::copyWithSource() const {
  PptOleObject* copy = nullptr;
  try {
    // The empty path gives a null name, which setName then replaces.
    copy = new PptOleObject(m_nWordA, std::u16string(), m_record);
    copy->setName(copyName());
  } catch (const std::bad_alloc&) {
    delete copy;
    return nullptr;
  }
  return copy;
}

int32_t PptOleObject::extract() {
  if (m_object == nullptr) {
    // Fewer than 8 bytes cannot hold a record header; the upper bound keeps the cast to 32 bits
    // lossless.
    if (m_record == nullptr || m_record->size() < 8 || m_record->size() > 0x7FFFFFFFu) return 0;
    const uint32_t size = static_cast<uint32_t>(m_record->size());
    m_stream = new KrStream("ExOleObjStg", size);
    if (m_stream == nullptr) return 0;
    if (m_stream->write(m_record->data(), size) != size || m_stream->seek(0) != 1) {
      delete m_stream;
      // Cleared so that the destructor does not delete it again and a later call can start over.
      m_stream = nullptr;
      return 0;
    }
    m_object = new OleStorageObject(KrOleObject::kPptRecord, 0, 0, nullptr, m_stream, 0, KrString());
    if (m_object == nullptr) return 0;
  }
  return m_object->extract();
}

OleObject* PptOleSource::createRecord() const {
  try {
    return new PptOleObject(m_type, m_path, m_record);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
