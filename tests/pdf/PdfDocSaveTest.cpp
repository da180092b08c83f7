// Saving an opened document: the whole rewrite of every corpus file (qpdf
// checks each, with its page count), a copy of selected pages, changes
// appended to a copy, and the refusals.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <dirent.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfCrypto.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "PdfWrittenFile.h"
#include "KrCorpusFiles.h"

namespace {

std::string CorpusDir() { return KrCorpusDir() + "/pdf"; }

class PdfDocSaveTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    dir = PdfTestScratch("docsave");
  }
  void TearDown() override {
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  // The document with its catalog, or null.
  PdfDocument* open(const std::string& path) {
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    if (doc == nullptr) return nullptr;
    if (err != 0 || !doc->loadCatalog()) {
      delete doc;
      return nullptr;
    }
    return doc;
  }
  std::string dir;
};

TEST_F(PdfDocSaveTest, EveryCorpusFileRewritesIntoAValidFileWithItsPages) {
  const std::string corpus = CorpusDir();
  DIR* d = opendir(corpus.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") names.push_back(n);
  }
  closedir(d);
  int written = 0;
  for (const std::string& n : names) {
    const std::string src = corpus + "/" + n;
    // Files qpdf itself finds faulty are no measure of the rewrite.
    std::string out;
    if (PdfTestRun("qpdf --check '" + src + "'", &out) != 0 ||
        out.find("WARNING") != std::string::npos) {
      continue;
    }
    PdfDocument* doc = open(src);
    if (doc == nullptr) continue;
    const int pages = doc->getCatalog()->getNumPages();
    const std::string target = dir + "/" + n;
    const int32_t r = doc->saveAs(target.c_str(), 1);
    const bool encrypted = doc->getXRef()->isEncrypted();
    delete doc;
    if (encrypted) {
      EXPECT_EQ(r, 4) << n;
      continue;
    }
    ASSERT_EQ(r, 0) << n;
    EXPECT_TRUE(PdfQpdfChecks(target)) << n;
    EXPECT_EQ(PdfQpdfPages(target), pages) << n;
    ++written;
  }
  EXPECT_GT(written, 30);
}

TEST_F(PdfDocSaveTest, SelectedPagesMakeTheTreeInListOrder) {
  const std::string corpus = CorpusDir();
  PdfDocument* doc = open(corpus + "/qpdf-page-labels-and-outlines.pdf");
  ASSERT_NE(doc, nullptr);
  const int32_t pages[] = {3, 1};
  const std::string target = dir + "/two.pdf";
  ASSERT_EQ(doc->savePagesAs(target.c_str(), pages, 2), 0);
  // The document itself is unchanged.
  int32_t n = -1;
  EXPECT_EQ(doc->selectedPages(&n), nullptr);
  EXPECT_EQ(doc->getCatalog()->getNumPages(), 30);
  const PdfPageRef third = *doc->getCatalog()->getPageRef(3);
  const int32_t bad[] = {3, 31};
  EXPECT_EQ(doc->savePagesAs((dir + "/bad.pdf").c_str(), bad, 2), 9);
  delete doc;
  EXPECT_TRUE(PdfQpdfChecks(target));
  EXPECT_EQ(PdfQpdfPages(target), 2);
  PdfDocument* copy = open(target);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getCatalog()->getPageRef(1)->num, third.num);
  delete copy;
}

TEST_F(PdfDocSaveTest, ChangesAreAppendedToACopyOfTheFile) {
  const std::string corpus = CorpusDir();
  const std::string src = corpus + "/pdfium-hello_world_2_pages.pdf";
  PdfDocument* doc = open(src);
  ASSERT_NE(doc, nullptr);
  // A new object and a changed catalog.
  PdfObject text, v;
  text.initDict(doc->getXRef());
  text.dict->add(PdfMem::copyString("Note"), v.initString(new PdfString("appended")));
  int32_t num = 0, gen = 0;
  ASSERT_TRUE(doc->getXRef()->addObject(&text, &num, &gen));
  text.free();
  PdfObjectHolder root;
  doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), root.get());
  ASSERT_TRUE(root->isDict());
  root->dict->set("ExtraNote", v.initRef(num, gen));
  doc->getXRef()->setObject(root.get(), doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen());
  const std::string target = dir + "/appended.pdf";
  ASSERT_EQ(doc->saveAs(target.c_str(), 2), 0);
  delete doc;
  const std::string before = PdfTestReadAll(src), after = PdfTestReadAll(target);
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.compare(0, before.size(), before), 0);
  EXPECT_NE(after.find("/Prev "), std::string::npos);
  EXPECT_TRUE(PdfQpdfChecks(target));
  PdfDocument* reread = open(target);
  ASSERT_NE(reread, nullptr);
  PdfObjectHolder note;
  reread->getXRef()->fetch(num, gen, note.get());
  ASSERT_TRUE(note->isDict());
  PdfObjectHolder s;
  note->dict->lookup("Note", s.get());
  ASSERT_TRUE(s->isString());
  EXPECT_EQ(s->string->cmp("appended"), 0);
  delete reread;
}

TEST_F(PdfDocSaveTest, AnUnchangedDocumentIsCopiedByteForByte) {
  const std::string corpus = CorpusDir();
  const std::string src = corpus + "/pdfium-hello_world_2_pages.pdf";
  PdfDocument* doc = open(src);
  ASSERT_NE(doc, nullptr);
  const std::string target = dir + "/copy.pdf";
  ASSERT_EQ(doc->saveAs(target.c_str(), 0), 0);
  delete doc;
  EXPECT_EQ(PdfTestReadAll(target), PdfTestReadAll(src));
}

TEST_F(PdfDocSaveTest, EncryptedDocumentsAndUnwritablePathsAreRefused) {
  const std::string corpus = CorpusDir();
  int err = 0;
  PdfDocument* doc = PdfTestOpen(corpus + "/qpdf-enc-R3,V2,U=view,O=master.pdf", "master", "master", &err);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(err, 0);
  ASSERT_TRUE(doc->loadCatalog());
  EXPECT_EQ(doc->saveAs((dir + "/enc.pdf").c_str(), 1), 4);
  EXPECT_EQ(doc->saveAs((dir + "/no/such/folder.pdf").c_str(), 1), 1);
  delete doc;
}

// A page whose annotation array was deleted (its number free, generation
// 1), a stream whose data ends in a line feed, an Info dictionary and an old
// identifier.
std::string SmallDocument() {
  PdfTestFile f;
  f.bytes = "%PDF-1.5\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Annots 6 0 R >>");
  f.add("<< /Length 4 >>\nstream\nq Q\nendstream");
  f.add("<< /Title (Ti) /Author (Au) >>");
  f.add("[]");
  f.finish("/Root 1 0 R /Info 5 0 R /ID [<00112233445566778899aabbccddeeff> <ffeeddccbbaa99887766554433221100>]");
  char line[32];
  std::snprintf(line, sizeof line, "%010ld 00000 n", f.offsets[5]);
  const size_t at = f.bytes.find(line);
  if (at != std::string::npos) f.bytes.replace(at, std::strlen(line), "0000000000 00001 f");
  return f.bytes;
}

std::string Md5(const std::string& text) {
  uint8_t out[16];
  if (!PdfMd5(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), out)) return "";
  return std::string(reinterpret_cast<const char*>(out), 16);
}

// The trailer's identifier strings of a written file, and whether page 1
// still names an Annots entry.
struct WrittenTrailer {
  std::vector<std::string> ids;
  bool annots = true;
};

TEST_F(PdfDocSaveTest, TheTrailerNamesTheFileByANewIdentifier) {
  const std::string bytes = SmallDocument();
  const std::string src = dir + "/small.pdf";
  { std::ofstream(src, std::ios::binary) << bytes; }
  const std::string tail = std::to_string(bytes.size()) + "TiAu";
  auto read = [&](const std::string& path) {
    WrittenTrailer t;
    PdfDocument* doc = open(path);
    if (doc == nullptr) return t;
    PdfObjectHolder ids;
    if (doc->getXRef()->getTrailerDict()->isDict()) doc->getXRef()->getTrailerDict()->dict->lookup("ID", ids.get());
    for (int32_t i = 0; ids->isArray() && i < ids->array->getLength(); ++i) {
      PdfObjectHolder s;
      ids->array->get(i, s.get());
      t.ids.push_back(s->isString() ? std::string(s->string->getCString(), s->string->getLength()) : "?");
    }
    PdfObjectHolder page;
    const PdfPageRef* ref = doc->getCatalog()->getPageRef(1);
    if (ref != nullptr) doc->getXRef()->fetch(ref->num, ref->gen, page.get());
    t.annots = page->isDict() && page->dict->hasKey("Annots");
    delete doc;
    return t;
  };
  const std::string oldFirst("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
  struct Case {
    const char* label;
    bool named;
    int32_t mode;
  } cases[] = {{"rewritten, no file name", false, 1}, {"rewritten, opened by name", true, 1},
               {"changes appended", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PdfDocument* doc = open(src);
    ASSERT_NE(doc, nullptr);
    if (c.named) doc->setFileName(new PdfString(src.c_str()));
    const std::string id = Md5("00000000" + (c.named ? src : std::string("streamwithoutfilename.pdf")) + tail);
    if (c.mode == 2) {
      PdfObjectHolder info;
      doc->getXRef()->fetch(5, 0, info.get());
      ASSERT_TRUE(info->isDict());
      doc->getXRef()->setObject(info.get(), 5, 0);
    }
    const std::string target = dir + "/out.pdf";
    ASSERT_EQ(doc->saveAs(target.c_str(), c.mode), 0);
    delete doc;
    const WrittenTrailer t = read(target);
    if (c.mode == 1) {
      EXPECT_EQ(t.ids, (std::vector<std::string>{id, id}));
      EXPECT_FALSE(t.annots) << "the deleted annotation array is not named";
      const std::string out = PdfTestReadAll(target);
      EXPECT_NE(out.find("q Q\nendstream\r\n"), std::string::npos) << "the data's own line end serves";
      EXPECT_EQ(out.find("q Q\n\nendstream"), std::string::npos);
      EXPECT_TRUE(PdfQpdfChecks(target));
    } else {
      EXPECT_EQ(t.ids, (std::vector<std::string>{oldFirst, id}));
    }
  }
}

}  // namespace
