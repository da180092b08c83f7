// A stream of a compound file: the list of byte extents it occupies in the
// storage's source. Streams keep no position of their own: every stream of a
// storage reads from the storage's one source position, so a reader that
// switches between streams seeks before it reads (KrStorage.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/KrHeapVector_p.h"
#include "storage/KrRecordHeader.h"

class KrStorage;

struct KrStreamExtent {
  uint32_t offset;  // in the source
  uint32_t length;
};
static_assert(sizeof(KrStreamExtent) == 8, "extent pair");

class KrStream {
 public:
  static constexpr int32_t kNameCapacity = 32;  // 31 characters and a NUL

  // Streams live on the engine heap; `new` answers null when it is full.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  KrStream(const char* name, KrStorage* storage, uint8_t type, uint32_t size);
  // A memory stream: a private storage over a block of `capacity` bytes
  // (contents undefined) that the stream owns, no extents yet, size
  // `capacity`. When the storage or block cannot be had, writes store nothing
  // and reads deliver nothing (storage() is null without a storage).
  KrStream(const char* name, uint32_t capacity);
  ~KrStream();
  KrStream(const KrStream&) = delete;
  KrStream& operator=(const KrStream&) = delete;

  bool addExtent(uint32_t offset, uint32_t length);
  // Lengthens the last extent when the piece starts where it ends, else adds one.
  bool appendPiece(uint32_t offset, uint32_t length);

  // Bytes delivered. A read that runs into the end of the stream answers the
  // bytes up to the end with no error; a read that starts at the end answers
  // 0 and sets error 4.
  uint32_t read(void* buffer, uint32_t count);

  // Little-endian typed reads; they chain. A value the stream ends inside
  // reads as 0 (the error word says why).
  KrStream& readUInt32(uint32_t* out);
  KrStream& readU32(uint32_t* out) { return readUInt32(out); }
  KrStream& readUInt16(uint16_t* out);
  KrStream& readU16(uint16_t* out) { return readUInt16(out); }
  KrStream& readU8(uint8_t* out);
  KrStream& readUInt8(uint8_t* out) { return readU8(out); }
  // Two bytes in file order (first byte low).
  uint16_t readPair();
  KrStream& readRecordHeader(KrRecordHeader* header);

  // Appends `count` bytes at the storage's position (memory streams);
  // answers `count`, or 0 when nothing could be stored.
  uint32_t write(const void* data, uint32_t count);

  // 1 when the source accepted the position.
  int32_t seek(uint32_t position);
  uint32_t tell();
  int32_t skip(int32_t n) { return seek(static_cast<uint32_t>(static_cast<int64_t>(tell()) + n)); }
  int32_t atEnd();
  // The source offset of a stream offset (past the end: the end of the last
  // extent; no extents: 0).
  uint32_t fileOffset(uint32_t offset) const;
  int32_t takeError();

  const char* name() const { return m_name; }
  uint8_t type() const { return m_type; }
  uint32_t size() const { return m_size; }
  KrStorage* storage() const { return m_storage; }
  uint32_t extentCount() const { return m_extents.size(); }
  const KrStreamExtent& extent(uint32_t i) const { return m_extents[i]; }
  // Destroying the stream destroys its storage (memory streams).
  void setOwnsStorage(bool owns) { m_ownsStorage = owns ? 1 : 0; }

 private:
  KrStorage* m_storage;  // borrowed unless m_ownsStorage
  char m_name[kNameCapacity];
  uint8_t m_type;
  uint32_t m_size;
  int32_t m_current = 0;
  uint8_t m_pair[2] = {0, 0};
  uint8_t m_ownsStorage = 0;
  KrHeapVector<KrStreamExtent> m_extents;
};
