// Embedded OLE objects: what the engine can hand to the host of an object
// another document embeds. A packaged file (OLE 1.0 native data) is written
// to the temporary folder under its own name; other native data is written
// as "OLEPresData"; a link is recognised and nothing is written. The object
// never runs anything: the host opens the file it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"

struct KrFile;
class KrStorage;
class KrStream;
class OoxmlPackage;

class KrOleObject {
 public:
  // Where the object lives.
  enum Source : int32_t {
    kDocObjectPool = 1,
    kPackagePart = 2,
    kPptRecord = 3,
    kPackagePartAlt = 4,
    kXlsStorage = 5,
    kPackagePartRetry = 6,
  };
  // What extraction found.
  enum Content : int32_t { kNothing = 0, kEmbeddedFile = 1, kLink = 2, kPresentationData = 3 };
  // Failures.
  enum Error : int32_t {
    kNoFile = 1,       // the temporary file cannot be created
    kShortWrite = 2,   // writing the temporary file fell short
    kNoNative = 3,     // the storage or the native-data stream is missing
    kNoPart = 4,       // the package part cannot be extracted
    kBadInflate = 5,   // a compressed PPT object does not inflate to its size
    kUnreadable = 6,   // the native data is neither a file, a link nor writable
  };

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  KrOleObject(int32_t source, int32_t content, int32_t value);
  // Deletes the file it wrote (embedded files and presentation data; never
  // a path it was given) and the objects chained behind it.
  virtual ~KrOleObject();
  KrOleObject(const KrOleObject&) = delete;
  KrOleObject& operator=(const KrOleObject&) = delete;

  // 1 when there is something to show (a file at path()).
  virtual int32_t extract() { return 0; }
  virtual int32_t mode() const { return 0; }

  // Appends an object (owned from now on) at the end of the chain.
  void append(KrOleObject* object);
  // Writes the native data of `stream` out as its content says; 1 when a
  // file was written or a link recognised, else 0 with error() set.
  int32_t writeNative(KrStream* stream);

  int32_t source() const { return m_source; }
  int32_t content() const { return m_content; }
  int32_t error() const { return m_error; }
  int32_t value() const { return m_value; }
  const KrString& name() const { return m_name; }
  const KrString& path() const { return m_path; }
  KrOleObject* next() const { return m_next; }

 protected:
  // Finds "\001Ole10Native" among the storage's listed streams and writes
  // it; error 3 when it is missing.
  int32_t writeNativeOf(KrStorage* storage);
  int32_t writeFile(KrStream* stream, uint32_t from, uint32_t to, const char* fileName);
  // Writes `size` bytes from memory to a file of that name in a folder of
  // its own; 1 when written (path() names it), else 0 with error() set.
  int32_t writeBytes(const uint8_t* data, uint32_t size, const char* fileName);
  // Closes a file the writers made at `path`: kept as the object's file
  // when it and the writing (`ok`) succeeded, else removed with error().
  int32_t keepWritten(KrFile* file, const char* path, bool ok);

  int32_t m_source;
  int32_t m_content;
  int32_t m_error = 0;
  int32_t m_value;
  KrString m_name;
  KrString m_path;
  KrOleObject* m_next = nullptr;  // owned
  bool m_ownsFile = false;      // path() names a file this object wrote
};

// An object in a compound file: a DOC object pool entry, a PPT record or an
// XLS object storage.
class OleStorageObject : public KrOleObject {
 public:
  // `storage` (DOC, XLS) or `stream` (PPT, with the record's offset) are
  // borrowed; `id` names the object: the pool entry number (DOC) or the
  // object storage (XLS).
  OleStorageObject(int32_t source, int32_t content, int32_t value, KrStorage* storage,
                   KrStream* stream, uint32_t offset, const KrString& id);
  int32_t extract() override;

 private:
  KrStorage* m_storage;
  KrStream* m_stream;
  uint32_t m_offset;
  KrString m_id;
};

// An object part of an OOXML package: a compound file holding the native
// data (mode 0), or the file itself (mode 3).
class OlePackageObject : public KrOleObject {
 public:
  OlePackageObject(int32_t source, int32_t content, int32_t value, OoxmlPackage* package,
                   const KrString& part, int32_t mode, bool partIsPath);
  // The part's bytes taken out of their package already (shared, never
  // changed): the object needs no package.
  OlePackageObject(int32_t source, int32_t content, int32_t value,
                   std::shared_ptr<const std::vector<uint8_t>> bytes, const KrString& part, int32_t mode);
  int32_t extract() override;
  int32_t mode() const override { return m_mode; }

 private:
  int32_t extractFromBytes(uint8_t* bytes, uint32_t size);
  int32_t extractHeldBytes();
  std::shared_ptr<const std::vector<uint8_t>> m_bytes;
  OoxmlPackage* m_package;  // borrowed
  KrString m_part;
  int32_t m_mode;
  bool m_partIsPath;
};
