// Where every object of a PDF file lies: classic "xref" tables and
// cross-reference streams followed through Prev and XRefStm, objects read out
// of object streams, and a rebuild by scanning the file when the tables are
// damaged. Holds the document's decryption parameters for every fetch.
//
// Entries are kept densely up to a limit proportional to the file's length
// and in a sparse map beyond it, so huge Size values or object numbers
// cost memory only for the entries the file really holds.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfParser.h"

class PdfBaseStream;
class PdfObjectStream;
class PdfOutStream;

constexpr int32_t kPdfMaxXRefSize = 67108862;

// Something kept with a document's table and destroyed with it (the
// document's font cache).
class PdfXRefAttachment : public PdfHeapObject {
 public:
  virtual ~PdfXRefAttachment() = default;
};

enum PdfXRefEntryType : int32_t {
  xrefEntryFree = 0,
  xrefEntryUncompressed = 1,
  xrefEntryCompressed = 2
};

struct PdfXRefEntry {
  int64_t offset;  // file offset; object-stream number (type 2); -1 while unset
  int32_t gen;     // generation; index inside the object stream (type 2)
  PdfXRefEntryType type;
  int32_t modified;
  PdfObject obj;  // an in-memory object; none otherwise
};

class PdfXRef : public PdfHeapObject {
 public:
  // Reads (or rebuilds) the table of the file behind str (borrowed).
  explicit PdfXRef(PdfBaseStream* str);
  // An empty table for writing: ok, no entries, no trailer.
  PdfXRef();
  ~PdfXRef();
  PdfXRef(const PdfXRef&) = delete;
  PdfXRef& operator=(const PdfXRef&) = delete;

  bool isOk() const { return ok; }
  // The font cache of the document (owned), or null before the first font.
  PdfXRefAttachment* fontCache = nullptr;
  int32_t getErrorCode() const { return errCode; }
  int32_t getSize() const { return size; }
  int32_t getRootNum() const { return rootNum; }
  int32_t getRootGen() const { return rootGen; }
  PdfObject* getTrailerDict() { return &trailerDict; }
  int64_t getLastXRefPos() const { return lastXRefPos; }
  bool wasRebuilt() const { return rebuilt; }

  // Object (num, gen), null when it cannot be found or read.
  PdfObject* fetch(int32_t num, int32_t gen, PdfObject* obj);
  // The first recorded "endstream" at or after streamStart.
  bool getStreamEnd(int64_t streamStart, int64_t* streamEnd) const;
  // The number of the object whose offset is the greatest one below pos.
  int32_t getObjNumAt(int64_t pos);
  // The entry of object num (lent), or null when no section set it.
  const PdfXRefEntry* getEntry(int32_t num) const;

  void setEncryption(int32_t permFlags, bool ownerPasswordOk, const uint8_t* fileKey,
                     int32_t keyLength, int32_t encVersion, int32_t encRevision,
                     PdfCryptAlgorithm encAlgorithm);
  bool isEncrypted() const { return encrypted; }
  // Keeps the permissions but reads strings and streams as stored (the
  // file's crypt filters are "Identity").
  void setPlainObjects() { plainObjects = true; }
  bool okToPrint(bool ignoreOwnerPw = false) const { return check(4, ignoreOwnerPw); }
  bool okToChange(bool ignoreOwnerPw = false) const { return check(8, ignoreOwnerPw); }
  bool okToCopy(bool ignoreOwnerPw = false) const { return check(16, ignoreOwnerPw); }
  bool okToAddNotes(bool ignoreOwnerPw = false) const { return check(32, ignoreOwnerPw); }
  bool okToFillForm(bool ignoreOwnerPw = false) const { return check(256, ignoreOwnerPw); }
  bool okToAccessibility(bool ignoreOwnerPw = false) const { return check(512, ignoreOwnerPw); }
  bool okToAssemble(bool ignoreOwnerPw = false) const { return check(1024, ignoreOwnerPw); }
  bool okToPrintHighRes(bool ignoreOwnerPw = false) const;
  // Writer: entries and in-memory objects of the table being saved.
  void setEntry(int32_t num, int32_t gen, int64_t offset, bool inUse);
  void setObject(PdfObject* obj, int32_t num, int32_t gen);
  // A new entry (the first free one from 1 on, else appended) holding a
  // copy of obj; false (num, gen untouched) when the table cannot grow.
  bool addObject(PdfObject* obj, int32_t* num, int32_t* gen);
  // The "xref" section: every entry (full) or the runs of entries in use.
  void writeXRef(PdfOutStream* out, bool full);

  PdfObject* getDocInfo(PdfObject* obj);
  PdfObject* getDocInfoNF(PdfObject* obj);

 private:
  struct Fields {};
  // Every field at its starting value, nothing read.
  PdfXRef(PdfBaseStream* str, Fields);
  bool check(uint32_t bit, bool ignoreOwnerPw) const;
  int64_t findStartXRef();
  bool readXRef(int64_t* pos);
  bool readXRefTable(PdfParser* parser, int64_t* pos);
  bool readXRefStreamSection(PdfObject* xrefStr, int64_t* pos);
  bool readXRefStreamSection(PdfStream* xrefStr, int32_t first, int32_t n, const int32_t* w);
  bool constructXRef();
  void scanObject(int32_t num, int64_t offset, int64_t* xrefPos, int32_t* xrefNum,
                  int64_t* catalogPos, int32_t* catalogNum, int32_t* catalogGen);
  void indexObjectStreams();
  bool markSection(int64_t pos);
  void clearEntries();
  void growSize(int64_t n);
  PdfXRefEntry* entryFor(int32_t num);
  PdfXRefEntry* findEntry(int32_t num) const;
  PdfParser* makeParser(int64_t pos, bool withXRef, bool allowStreams);
  bool fetchObjectStream(int32_t objStrNum, PdfObjectStream** out);
  void buildOffsetIndex();

  PdfBaseStream* str;  // borrowed
  int64_t start;
  int64_t fileLength;
  int32_t size;  // logical size: one more than the greatest object number
  PdfXRefEntry* entries;
  int32_t denseCap;
  int32_t denseLimit;
  // Sparse entries: open-addressed numbers and their entries.
  int32_t* sparseNums;
  PdfXRefEntry* sparseEntries;
  int32_t sparseCap;
  int32_t sparseLen;
  int32_t maxSparse;
  int32_t rootNum;
  int32_t rootGen;
  bool ok;
  int32_t errCode;
  bool rebuilt;
  PdfObject trailerDict;
  int64_t lastXRefPos;
  int64_t* streamEnds;
  int32_t streamEndsLen;
  int32_t streamEndsCap;
  PdfObjectStream* objStr;
  // Offsets of the sections read, sorted (a Prev/XRefStm chain that comes
  // back to one of them stops there).
  int64_t* sections;
  int32_t sectionsLen;
  int32_t sectionsCap;
  // Objects being fetched: a nested fetch of one of them answers null.
  int32_t fetching[32];
  int32_t fetchDepth;
  // (offset, number) of every entry, sorted, for getObjNumAt.
  struct OffsetNum {
    uint64_t offset;
    int32_t num;
  };
  OffsetNum* offsetIndex;
  int32_t offsetIndexLen;
  bool offsetIndexDirty;
  // Decryption state.
  bool encrypted;
  bool plainObjects;
  int32_t encRevision;
  int32_t encVersion;
  PdfCryptAlgorithm encAlgorithm;
  int32_t keyLength;
  uint32_t permFlags;
  uint8_t fileKey[32];
  bool ownerPasswordOk;
};
