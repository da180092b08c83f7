// KrStorage: the engine's handle on one OLE compound file (read only), held
// in an engine file or in a memory block. The open builds the sector tables
// and the directory once; streams are looked up by name and read through the
// storage's single source position (KrStream.h).
//
// Every table is built from hostile bytes: counts are checked against the
// source size before anything is allocated, every chain is bounded by the
// number of sectors in the source and marked as it is walked (a repeated
// sector fails the open), sectors past the source fail, and stream extents
// are clipped to the source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/streams/KrFileObject.h"
#include "common/text/KrString.h"
#include "storage/KrHeapVector_p.h"
#include "storage/KrStream.h"

// The storage's error word.
enum : int32_t {
  kKrStorageOk = 0,
  kKrStorageUnreadable = 1,   // source unreadable, block too short, FAT larger than the DIFAT
  kKrStorageBroken = 2,       // not a compound file, or its structure is broken
  kKrStorageNoStream = 3,     // no stream of the requested name
  kKrStorageReadFailed = 4,   // a stream read failed or started at the end
  kKrStorageMiniFatLeft = 5,  // the mini FAT chain leaves the FAT
};

constexpr uint32_t kKrSectorFree = 0xFFFFFFFFu;
constexpr uint32_t kKrSectorEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kKrSectorFat = 0xFFFFFFFDu;
constexpr uint32_t kKrSectorDifat = 0xFFFFFFFCu;
constexpr uint32_t kKrNoEntry = 0xFFFFFFFFu;

// The 512-byte header as read (little-endian in the file).
struct KrStorageHeader {
  uint8_t signature[8];
  uint8_t classId[16];
  uint16_t minorVersion;
  uint16_t majorVersion;
  uint16_t byteOrder;
  uint16_t sectorShift;      // kept; sectors are always 512 bytes
  uint16_t miniSectorShift;  // kept; mini sectors are always 64 bytes
  uint16_t reserved1;
  uint32_t reserved2;
  uint32_t directorySectors;
  uint32_t fatSectors;
  uint32_t firstDirectorySector;
  uint32_t transactionSignature;
  uint32_t miniStreamCutoff;
  uint32_t firstMiniFatSector;
  uint32_t miniFatSectors;
  uint32_t firstDifatSector;
  uint32_t difatSectors;
  uint32_t difat[109];
};

// One 128-byte directory entry, plus where the walk put it.
struct KrDirectoryEntry {
  uint16_t name[32];    // UTF-16
  uint16_t nameLength;  // bytes, terminator included
  uint8_t type;         // 1 storage, 2 stream, 5 root
  uint8_t colour;
  uint32_t left = kKrNoEntry;
  uint32_t right = kKrNoEntry;  // after the walk: the next child of the same storage
  uint32_t child = kKrNoEntry;  // after the walk: the first child
  uint8_t classId[16];
  uint32_t stateBits;
  uint32_t created[2];
  uint32_t modified[2];
  uint32_t startSector;
  uint32_t size;  // low 32 bits; the high word is never used
  uint16_t sizeHigh;
  uint16_t depth;   // 0 for the root and for entries no tree reaches
  uint8_t reached;  // set by the walk
};

class KrStorage {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  KrStorage();
  ~KrStorage();
  KrStorage(const KrStorage&) = delete;
  KrStorage& operator=(const KrStorage&) = delete;

  // Reads the memory block (borrowed, it must outlive the storage) and opens it.
  void attach(const uint8_t* block, uint32_t size);
  // Mode 0 makes an empty file ("wb+", nothing read); any other mode opens
  // `name` for reading and opens the compound file in it.
  void create(const KrString& name, int32_t mode);
  // A new storage over the named document (the engine's file layer serves
  // the current document from its memory copy when it holds one); null when
  // it cannot be opened (the storage is released then).
  static KrStorage* openDocument(const KrString& name);

  // The stream of that name positioned at 0, or null with error 3.
  KrStream* openStream(const char* name);
  // Lists the children of the first storage of that name; 1, or 0 when there
  // is no such storage or it has no children.
  int32_t openSubStorage(const char* name);
  KrStream* findSubStream(const char* name);
  int32_t closeSubStorage();

  int32_t takeError();
  void setError(int32_t code) { m_error = code; }
  int32_t error() const { return m_error; }

  // The one source position and raw reads from the source. A memory read
  // succeeds only whole; a file read answers what the file gave.
  int64_t sourceTell();
  bool sourceSeek(uint32_t position);
  int32_t sourceRead(void* buffer, uint32_t count);
  // Writes at the source position and advances it. A memory block grows to
  // hold the bytes (the storage owns it from then on); 0 when it cannot.
  int32_t sourceWrite(const void* data, uint32_t count);
  // Makes `block` (owned from now on, from the engine heap; may be null) the
  // raw source of a memory stream: nothing is parsed, the position is 0.
  void adoptBlock(uint8_t* block, uint32_t size);
  uint32_t sourceSize() const { return m_blockSize; }

  // Inspection.
  uint32_t topStreamCount() const { return m_topStreams.size(); }
  KrStream* topStream(uint32_t i) const { return m_topStreams[i]; }
  uint32_t subStreamCount() const { return m_subStreams.size(); }
  KrStream* subStream(uint32_t i) const { return m_subStreams[i]; }
  uint32_t entryCount() const { return m_entries.size(); }
  const KrDirectoryEntry& entry(uint32_t i) const { return m_entries[i]; }
  const KrStorageHeader& header() const { return m_header; }
  uint32_t fatSize() const { return m_fat.size(); }
  uint32_t difatSize() const { return m_difat.size(); }
  bool usesDualStorage() const { return m_useDualStorage != 0; }
  // The 8-bit name of an entry (each unit cut to its low byte, at most 31).
  static void entryName(const KrDirectoryEntry& entry, char* out);

 private:
  void open();
  bool readHeader();
  int32_t readTables();
  bool readDirectory();
  bool walkTree();
  bool openTopStreams();
  KrStream* buildStream(const KrDirectoryEntry& entry);
  bool readSector(uint32_t sector, uint8_t* out);
  uint32_t sectorCount() const;
  void destroyStreams(KrHeapVector<KrStream*>& list);

  KrFileObject* m_file = nullptr;  // owned unless m_fileBorrowed; null for a memory source
  const uint8_t* m_block = nullptr;
  uint32_t m_blockSize = 0;  // the file size for a file source
  int32_t m_error = kKrStorageOk;
  KrHeapVector<KrStream*> m_topStreams;  // owned
  KrHeapVector<KrStream*> m_subStreams;  // owned
  KrStorageHeader m_header = {};
  KrHeapVector<KrDirectoryEntry> m_entries;
  KrStream* m_miniContainer = nullptr;  // one of m_topStreams
  KrHeapVector<uint32_t> m_fat;
  KrHeapVector<uint32_t> m_miniFat;
  KrHeapVector<uint32_t> m_difat;
  uint8_t m_ownsBlock = 0;
  uint8_t m_fileBorrowed = 0;
  uint8_t m_useDualStorage = 0;
  uint8_t m_isPptName = 0;
  uint8_t m_hasMiniFat = 0;
  uint32_t m_position = 0;  // memory source position
  KrString m_name;
};
