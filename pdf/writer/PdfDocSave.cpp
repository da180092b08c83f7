// Writing an opened document to a new file: the whole document rewritten
// (every object fetched, written and released in turn, stream data copied
// as stored), or the changed objects appended to a copy of the file, or a
// plain copy. The values are spelt as the new-file writer spells them;
// dictionaries leave out a deleted Annots array and, while pages are
// selected, the page tree lists those pages; the trailer carries a new
// file identifier.
#include <cstdio>
#include <cstring>

#include "common/context/KrFile.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfCrypto.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfOutStream.h"
#include "pdf/stream/PdfStream.h"
#include "pdf/writer/PdfValueWriter.h"
#include "pdf/writer/PdfWriter.h"

namespace {

constexpr int32_t kSaveEncrypted = 4;
constexpr int32_t kCopyChunk = 1 << 16;

class PdfDocWriter : public PdfValueWriter {
 public:
  PdfDocWriter(PdfOutStream* out, PdfDocument* doc) : PdfValueWriter(out), m_doc(doc) {}

 protected:
  bool writeDictEntries(PdfDict* dict, int32_t depth) override;
  bool writeStreamObject(PdfStream* stream, int32_t depth) override;

 private:
  bool copyBytes(PdfStream* from, int64_t count, char* last);
  PdfDocument* m_doc;
};

bool PdfDocWriter::copyBytes(PdfStream* from, int64_t count, char* last) {
  char* chunk = static_cast<char*>(PdfMem::alloc(kCopyChunk));
  if (chunk == nullptr) return false;
  bool ok = true;
  *last = 0;
  while (count > 0 && ok) {
    const int want = count < kCopyChunk ? int(count) : kCopyChunk;
    const int got = from->getBlock(chunk, want);
    if (got <= 0) break;
    ok = m_out->write(chunk, got) == got;
    *last = chunk[got - 1];
    count -= got;
  }
  PdfMem::free(chunk);
  return ok;
}

bool PdfDocWriter::writeDictEntries(PdfDict* dict, int32_t depth) {
  PdfXRef* xref = m_doc->getXRef();
  int32_t nSelected = 0;
  const int32_t* selected = m_doc->selectedPages(&nSelected);
  const bool pageTree = selected != nullptr && dict->isType("Pages");
  for (int32_t i = 0; i < dict->getLength(); ++i) {
    const char* key = dict->getKey(i);
    PdfObjectHolder v;
    dict->getValNF(i, v.get());
    if (std::strcmp(key, "Annots") == 0 && v->isRef()) {
      // An annotation array deleted from the table goes with it.
      const PdfXRefEntry* e = xref != nullptr ? xref->getEntry(v->ref.num) : nullptr;
      if (e == nullptr || e->type == xrefEntryFree) continue;
    }
    if (!writeName(key)) return false;
    if (pageTree && std::strcmp(key, "Count") == 0) {
      if (!m_out->printf("%i ", nSelected)) return false;
      continue;
    }
    if (pageTree && std::strcmp(key, "Kids") == 0) {
      if (m_out->put('[') != 0) return false;
      PdfCatalog* catalog = m_doc->getCatalog();
      for (int32_t k = 0; k < nSelected; ++k) {
        const PdfPageRef* ref = catalog != nullptr ? catalog->getPageRef(selected[k]) : nullptr;
        if (ref != nullptr && !m_out->printf("%i %i R ", ref->num, ref->gen)) return false;
      }
      if (m_out->put(']') != 0) return false;
      continue;
    }
    if (!writeValue(v.get(), depth + 1)) return false;
  }
  return true;
}

bool PdfDocWriter::writeStreamObject(PdfStream* stream, int32_t depth) {
  // The data as stored (undecoded, filters kept): the base stream holds
  // exactly the bytes the reader found between "stream" and "endstream".
  PdfBaseStream* base = stream != nullptr ? stream->getBaseStream() : nullptr;
  PdfDict* dict = base != nullptr ? base->getDict() : nullptr;
  if (dict == nullptr) return false;
  int64_t length = base->getLength();
  if (length < 0) length = 0;
  PdfObject len;
  len.initInt(length > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(length));
  dict->set("Length", &len);
  if (m_out->write("<<", 2) != 2 || !writeDictEntries(dict, depth) || m_out->write(">>", 2) != 2 ||
      !m_out->printf("stream\r\n")) {
    return false;
  }
  if (length <= 0) return m_out->printf("\nendstream\r\nendobj\r\n");
  base->reset();
  // The last byte decides whether a line end has to come before endstream.
  char last = 0;
  const bool ok = copyBytes(base, length, &last);
  base->close();
  if (!ok) return false;
  return m_out->printf(last == '\n' || last == '\r' ? "endstream\r\nendobj\r\n"
                                                    : "\nendstream\r\nendobj\r\n");
}

// The objects of the table are written one at a time; every hundredth the
// time budget is looked at (the engine exception may end the save).
bool WriteObjectsFull(PdfDocument* doc, PdfDocWriter* w, PdfXRef* table) {
  PdfXRef* xref = doc->getXRef();
  const int32_t size = xref->getSize();
  for (int32_t num = 0; num < size; ++num) {
    if (num % 100 == 0) PdfCheckTimeBudget();
    const PdfXRefEntry* e = xref->getEntry(num);
    if (e == nullptr) continue;
    if (num == 0 || e->type == xrefEntryFree) {
      if (num != 0 && e->gen > 0) table->setEntry(num, e->gen, 0, false);
      continue;
    }
    const int32_t gen = e->type == xrefEntryUncompressed ? e->gen : 0;
    PdfObjectHolder obj;
    if (xref->fetch(num, e->type == xrefEntryUncompressed ? e->gen : 0, obj.get()) == nullptr) {
      obj->free();
      obj->initNull();
    }
    // Object streams and cross-reference streams are the old file's
    // packing; the new file has neither.
    if (obj->isStream() && obj->stream->getDict() != nullptr &&
        (obj->stream->getDict()->isType("ObjStm") || obj->stream->getDict()->isType("XRef"))) {
      continue;
    }
    int64_t start = 0;
    if (!w->writeIndirect(obj.get(), num, gen, &start)) return false;
    table->setEntry(num, gen, start, true);
    const_cast<PdfXRefEntry*>(e)->modified = 0;
  }
  // Numbers left out (free, never written, the old packing) are free
  // entries of the new table.
  for (int32_t num = 1; num < size; ++num) {
    const PdfXRefEntry* e = table->getEntry(num);
    if (e == nullptr || (e->type == xrefEntryFree && e->offset < 0)) {
      table->setEntry(num, e != nullptr ? e->gen : 0, 0, false);
    }
  }
  return true;
}

// One more than the highest number in use (a trailer's Size).
int32_t UsedSize(PdfXRef* xref) {
  for (int32_t num = xref->getSize() - 1; num > 0; --num) {
    const PdfXRefEntry* e = xref->getEntry(num);
    if (e != nullptr && e->type != xrefEntryFree) return num + 1;
  }
  return 1;
}

// The new identifier: MD5 of "00000000", the file name, the source's
// length in decimal and the string values of the Info dictionary.
bool MakeFileId(PdfDocument* doc, uint8_t id[16]) {
  PdfString text("00000000");
  const PdfString* name = doc->getFileName();
  text.append(name != nullptr ? name->getCString() : "streamwithoutfilename.pdf");
  int64_t length = 0;
  if (PdfBaseStream* str = doc->getBaseStream()) {
    str->setPos(0, -1);
    length = str->getPos() - str->getStart();
  }
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(length < 0 ? 0 : length));
  text.append(digits);
  PdfObjectHolder info;
  doc->getXRef()->getDocInfo(info.get());
  if (info->isDict()) {
    for (int32_t i = 0; i < info->dict->getLength(); ++i) {
      PdfObjectHolder v;
      info->dict->getVal(i, v.get());
      if (v->isString()) text.append(v->string->getCString(), v->string->getLength());
    }
  }
  return PdfMd5(reinterpret_cast<const uint8_t*>(text.getCString()), text.getLength(), id);
}

bool WriteTrailer(PdfDocument* doc, PdfDocWriter* w, int32_t size, bool incremental,
                  int64_t xrefOffset) {
  PdfXRef* xref = doc->getXRef();
  uint8_t id[16];
  if (!MakeFileId(doc, id)) {
    PdfSetError(-1);
    return false;
  }
  PdfObject trailer, v;
  trailer.initDict(xref);
  if (!trailer.isDict()) {
    PdfSetError(-1);
    return false;
  }
  PdfDict* t = trailer.dict;
  t->add(PdfMem::copyString("Size"), v.initInt(size));
  PdfObject ids;
  ids.initArray(xref);
  PdfObjectHolder oldIds;
  if (xref->getTrailerDict()->isDict()) xref->getTrailerDict()->dict->lookup("ID", oldIds.get());
  if (!incremental) {
    ids.array->add(v.initString(new PdfString(reinterpret_cast<const char*>(id), 16)));
    ids.array->add(v.initString(new PdfString(reinterpret_cast<const char*>(id), 16)));
    t->add(PdfMem::copyString("ID"), &ids);
  } else if (oldIds->isArray() && oldIds->array->getLength() > 0) {
    PdfObject first;
    oldIds->array->get(0, &first);
    ids.array->add(&first);
    ids.array->add(v.initString(new PdfString(reinterpret_cast<const char*>(id), 16)));
    t->add(PdfMem::copyString("ID"), &ids);
  } else {
    ids.free();
  }
  t->add(PdfMem::copyString("Root"), v.initRef(xref->getRootNum(), xref->getRootGen()));
  if (incremental) {
    t->add(PdfMem::copyString("Prev"), v.initInt(int32_t(xref->getLastXRefPos())));
  }
  PdfObjectHolder info;
  xref->getDocInfoNF(info.get());
  if (info->isRef()) t->add(PdfMem::copyString("Info"), v.initRef(info->ref.num, info->ref.gen));
  PdfOutStream* out = w->out();
  const bool ok = out->printf("trailer\r\n") && w->writeValue(&trailer) &&
                  out->printf("\r\nstartxref\r\n%lld\r\n", static_cast<long long>(xrefOffset)) &&
                  out->printf("%%%%EOF\r\n");
  trailer.free();
  return ok;
}

bool CopySource(PdfDocument* doc, PdfOutStream* out, char* lastByte) {
  PdfBaseStream* str = doc->getBaseStream();
  if (str == nullptr) return false;
  char* chunk = static_cast<char*>(PdfMem::alloc(kCopyChunk));
  if (chunk == nullptr) return false;
  str->reset();
  bool ok = true;
  int got;
  *lastByte = 0;
  while (ok && (got = str->getBlock(chunk, kCopyChunk)) > 0) {
    ok = out->write(chunk, got) == got;
    *lastByte = chunk[got - 1];
  }
  str->close();
  PdfMem::free(chunk);
  return ok;
}

bool WriteFull(PdfDocument* doc, PdfOutStream* out) {
  PdfDocWriter w(out, doc);
  double version = doc->getPdfVersion();
  if (!(version >= 1.0 && version < 10)) version = 1.4;
  if (!out->printf("%%PDF-%.1f\r\n", version)) return false;
  PdfXRef table;
  table.setEntry(0, 65535, 0, false);
  if (!WriteObjectsFull(doc, &w, &table)) return false;
  const int64_t xrefOffset = out->getPos();
  table.writeXRef(out, true);
  return !out->failed() && WriteTrailer(doc, &w, table.getSize(), false, xrefOffset);
}

bool WriteIncremental(PdfDocument* doc, PdfOutStream* out) {
  PdfDocWriter w(out, doc);
  char last = 0;
  if (!CopySource(doc, out, &last)) return false;
  if (last != '\n' && last != '\r' && !out->printf("\r\n")) return false;
  PdfXRef* xref = doc->getXRef();
  PdfXRef table;
  table.setEntry(0, 65535, 0, false);
  const int32_t size = xref->getSize();
  for (int32_t num = 1; num < size; ++num) {
    const PdfXRefEntry* e = xref->getEntry(num);
    if (e == nullptr || !e->modified) continue;
    PdfObjectHolder obj;
    if (xref->fetch(num, e->gen, obj.get()) == nullptr) {
      obj->free();
      obj->initNull();
    }
    int64_t start = 0;
    if (!w.writeIndirect(obj.get(), num, e->gen, &start)) return false;
    table.setEntry(num, e->gen, start, true);
  }
  const int64_t xrefOffset = out->getPos();
  table.writeXRef(out, false);
  // The section's Size covers every number in use (new ones too).
  return !out->failed() && WriteTrailer(doc, &w, UsedSize(xref), true, xrefOffset);
}

bool AnyChanged(PdfXRef* xref) {
  for (int32_t num = 0; num < xref->getSize(); ++num) {
    const PdfXRefEntry* e = xref->getEntry(num);
    if (e != nullptr && e->modified) return true;
  }
  return false;
}

}  // namespace

int32_t PdfDocument::save(PdfOutStream* out, int32_t mode) {
  if (out == nullptr || xref == nullptr || str == nullptr) return kPdfWriteArgument;
  PdfObject* trailer = xref->getTrailerDict();
  if (trailer->isDict() && trailer->dict->hasKey("Encrypt")) return kSaveEncrypted;
  bool ok;
  if (mode == 1) {
    ok = WriteFull(this, out);
  } else if (mode == 2 || AnyChanged(xref)) {
    ok = WriteIncremental(this, out);
  } else {
    char last;
    ok = CopySource(this, out, &last);
  }
  if (!ok || !out->flush()) {
    PdfSetError(-18);
    return kPdfWriteFailed;
  }
  return kPdfWriteOk;
}

int32_t PdfDocument::saveAs(const char* path, int32_t mode) {
  if (path == nullptr || *path == 0) return kPdfWriteFile;
  KrFile* out = KrFileOpen(path, "wb", 0, 1, 0);
  if (out == nullptr) return kPdfWriteFile;
  PdfFileOutStream* stream = new PdfFileOutStream(out, 0);
  if (stream == nullptr) {
    KrFileClose(out);
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  int32_t r;
  try {
    r = save(stream, mode);
  } catch (...) {
    delete stream;
    KrFileClose(out);
    throw;
  }
  delete stream;
  if (KrFileClose(out) != 0 && r == kPdfWriteOk) {
    PdfSetError(-18);
    r = kPdfWriteFailed;
  }
  return r;
}

int32_t PdfDocument::savePagesAs(const char* path, const int32_t* pages, int32_t count) {
  if (pages == nullptr || count < 1) return kPdfWriteArgument;
  PdfCatalog* cat = getCatalog();
  for (int32_t i = 0; i < count; ++i) {
    if (cat == nullptr || cat->getPageRef(pages[i]) == nullptr) return kPdfWritePageIndex;
  }
  selected = pages;
  selectedCount = count;
  int32_t r;
  try {
    r = saveAs(path, 1);
  } catch (...) {
    selected = nullptr;
    selectedCount = 0;
    throw;
  }
  selected = nullptr;
  selectedCount = 0;
  return r;
}
