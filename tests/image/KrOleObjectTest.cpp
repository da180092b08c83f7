// Embedded OLE objects: packaged files written under their own names to the
// temporary folder, links recognised, other native data handed over, for
// each place an object lives; damaged native data fails clearly.
#include <gtest/gtest.h>
#include <memory>
#include <cstring>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrFileSystem.h"
#include "image/KrOleObject.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/CfbBuilder.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Builds embedded objects in memory and checks what extract() makes of them: a file on disk, a
// link or an error code. Native() writes the native data, Compound() wraps it in a compound file,
// and the fixture's storage() keeps those bytes and opens a storage over them for an
// OleStorageObject; an OlePackageObject reads a zip part or held bytes instead. The tests then
// look at content(), name(), path() and error(), and read the written file back with ReadFile().
// That file belongs to the object, so a path has to be copied out before the object goes if the
// deletion is to be checked.
void Put32(std::string* s, uint32_t v) {
  // Lowest byte first whatever the host's byte order: 0x30000 is appended as 00 00 03 00.
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// OLE 1.0 native data of a packaged file (kind 0x30000) or a link (0x10000).
std::string Native(const std::string& label, uint32_t kind, const std::string& data) {
  // The size put in front counts the body alone, not its own four bytes. For the label "a.doc"
  // without data the body is 2 + 6 + 16 + 4 + 4 + 9 + 4 = 45 bytes and the result 49. Label and
  // source path end in a zero byte; the temporary path and the data have their sizes before them
  // instead.
  std::string body;
  body.append(2, '\0');
  body += label + '\0' + "C:\\source\\" + label + '\0';
  Put32(&body, kind);
  const std::string temp = "C:\\temp\\x";
  Put32(&body, static_cast<uint32_t>(temp.size()));
  body += temp;
  Put32(&body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string s;
  Put32(&s, static_cast<uint32_t>(body.size()));
  return s + body;
}

// A compound file whose storage `name` (or its root when empty) holds the
// native-data stream.
std::string Compound(const std::string& native, const std::string& storage = "",
                     const std::string& pool = "") {
  // Entries refer to each other by index, so the order of the push_back calls is part of the
  // layout. Without a storage it is root 0, stream 1; with one, root 0, storage 1, stream 2; with
  // a pool too, root 0, pool 1, storage 2, stream 3. The root's child is 1 in all three.
  std::vector<cfb::Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  entries[0].child = 1;
  cfb::Entry stream;
  stream.name = u"\u0001Ole10Native";
  stream.data = native;
  if (storage.empty()) {
    entries.push_back(stream);
    return cfb::Build(entries).bytes;
  }
  uint32_t parentIndex = 0;
  if (!pool.empty()) {
    cfb::Entry p;
    // Widened one char at a time, which holds for ASCII names.
    p.name = std::u16string(pool.begin(), pool.end());
    p.type = 1;
    p.child = 2;
    entries.push_back(p);
    parentIndex = 1;
  }
  cfb::Entry s;
  s.name = std::u16string(storage.begin(), storage.end());
  s.type = 1;
  // The storage is about to take index entries.size() and the stream the one after it. Under a
  // pool the size is 2 here, so the storage lands at 2 and names child 3.
  s.child = static_cast<uint32_t>(entries.size() + 1);
  entries.push_back(s);
  (void)parentIndex;
  entries.push_back(stream);
  return cfb::Build(entries).bytes;
}

// Gives an empty string for a null path or a file that can't be opened, so a missing file and an
// empty one look alike; deletion is checked with Exists() for that reason.
std::string ReadFile(const KrString& path) {
  const char* p = path.latin1();
  FILE* f = p != nullptr ? std::fopen(p, "rb") : nullptr;
  if (f == nullptr) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool Exists(const KrString& path) {
  const char* p = path.latin1();
  return p != nullptr && KrFileExists(p);
}

// Owns the storages and the bytes beneath them. The objects made in a test body are gone before
// TearDown runs, so each storage made by storage() outlives the objects reading it.
class KrOleObjectTest : public KrTestHeap {
 protected:
  // A storage over bytes kept by the test.
  KrStorage* storage(const std::string& bytes) {
    // The bytes are stored first because attach() gets a pointer to the stored copy. Later calls
    // may move the strings inside the vector, but a string as long as a compound file lives on the
    // heap and keeps its buffer when moved.
    m_bytes.push_back(bytes);
    KrStorage* s = new KrStorage();
    s->attach(reinterpret_cast<const uint8_t*>(m_bytes.back().data()),
              static_cast<uint32_t>(m_bytes.back().size()));
    m_storages.push_back(s);
    return s;
  }
  void TearDown() override {
    // Deleted ahead of the base class's TearDown and while m_bytes still holds what the storages
    // were attached to.
    for (KrStorage* s : m_storages) delete s;
    KrTestHeap::TearDown();
  }
  std::vector<std::string> m_bytes;
  std::vector<KrStorage*> m_storages;
};

}  // namespace

TEST_F(KrOleObjectTest, PackagedFilesAreWrittenUnderTheirOwnNameAndDeletedWithTheObject) {
  // 9 + 9000 = 9009 bytes, more than one round of ReadFile()'s 4096-byte buffer and above the size
  // at which compound files stop using the mini stream.
  const std::string pdf = std::string("%PDF-1.4\n") + std::string(9000, 'x');
  struct Case {
    const char* label;
    const char* file;
  } cases[] = {{"report.pdf", "report.pdf"}, {"docs/report.pdf", "report.pdf"},
               {"C:\\a\\b\\sheet.xls", "sheet.xls"}};
  for (const Case& c : cases) {
    // The pool's storage carries an underscore that the object's id lacks: id "1234" finds
    // "_1234".
    KrStorage* doc = storage(Compound(Native(c.label, 0x30000, pdf), "_1234", "ObjectPool"));
    // Lives outside the block below so that the path can still be looked up once the object has
    // been destroyed.
    KrString path;
    {
      OleStorageObject object(KrOleObject::kDocObjectPool, 0, 0, doc, nullptr, 0, KrString("1234"));
      ASSERT_EQ(object.extract(), 1) << c.label;
      EXPECT_EQ(object.content(), KrOleObject::kEmbeddedFile);
      // The name keeps the whole label, folders included, while the file takes only the last
      // component: "docs/report.pdf" stays the name and the path ends in "report.pdf". Both kinds
      // of slash separate components.
      EXPECT_EQ(object.name(), KrString(c.label));
      path = object.path();
      const char* p = path.latin1();
      ASSERT_NE(p, nullptr);
      const std::string written(p);
      EXPECT_EQ(written.substr(written.size() - std::string(c.file).size()), c.file);
      EXPECT_EQ(written.find(".."), std::string::npos);
      EXPECT_EQ(ReadFile(path), pdf);
      EXPECT_EQ(object.extract(), 1);  // already there
    }
    EXPECT_FALSE(Exists(path)) << c.label;
  }
}

// Two objects whose files share a name each keep their own file: neither
// overwrites the other, and deleting one leaves the other's file in place.
TEST_F(KrOleObjectTest, ObjectsWithTheSameFileNameKeepTheirOwnFiles) {
  // The stream is 4 + 22 = 26 bytes. Without the first eight and the last four, 14 are left, the
  // length of "SECOND-PAYLOAD".
  std::string presentation;
  Put32(&presentation, 20);
  presentation += "abcdSECOND-PAYLOADzzzz";
  // Made with new because the test depends on the order of deletion: one object of each pair goes
  // while the other still has its file.
  auto* first = new OleStorageObject(
      KrOleObject::kDocObjectPool, 0, 0,
      storage(Compound(Native("report.pdf", 0x30000, "first"), "_1", "ObjectPool")), nullptr, 0,
      KrString("1"));
  auto* second = new OleStorageObject(
      KrOleObject::kDocObjectPool, 0, 0,
      storage(Compound(Native("docs/report.pdf", 0x30000, "second"), "_2", "ObjectPool")), nullptr,
      0, KrString("2"));
  auto* pres1 = new OleStorageObject(KrOleObject::kXlsStorage, 0, 0,
                                     storage(Compound(presentation, "MBD1")), nullptr, 0,
                                     KrString("MBD1"));
  auto* pres2 = new OleStorageObject(KrOleObject::kXlsStorage, 0, 0,
                                     storage(Compound(presentation, "MBD2")), nullptr, 0,
                                     KrString("MBD2"));
  ASSERT_EQ(first->extract(), 1);
  ASSERT_EQ(second->extract(), 1);
  ASSERT_EQ(pres1->extract(), 1);
  ASSERT_EQ(pres2->extract(), 1);
  // Copied now, since the paths are still needed after the objects are deleted.
  const KrString a = first->path(), b = second->path(), c = pres1->path(), d = pres2->path();
  EXPECT_NE(a, b);
  EXPECT_NE(c, d);
  EXPECT_EQ(ReadFile(a), "first");
  EXPECT_EQ(ReadFile(b), "second");
  // Each keeps its own name for the host.
  const std::string bp(b.latin1());
  // "report.pdf" is 10 characters, so the tail must match exactly; whatever keeps the two paths
  // apart comes before the file name.
  EXPECT_EQ(bp.substr(bp.size() - 10), "report.pdf");
  delete first;
  delete pres1;
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(c));
  EXPECT_EQ(ReadFile(b), "second");
  EXPECT_EQ(ReadFile(d), "SECOND-PAYLOAD");
  delete second;
  delete pres2;
  EXPECT_FALSE(Exists(b));
  EXPECT_FALSE(Exists(d));
}

TEST_F(KrOleObjectTest, LinksAndOtherNativeData) {
  {
    OleStorageObject link(KrOleObject::kXlsStorage, 0, 0,
                          storage(Compound(Native("a.doc", 0x10000, ""), "MBD0001")), nullptr, 0,
                          KrString("MBD0001"));
    // A link yields no file yet is no failure: the result is 0 and so is the error. Code that sees
    // 0 has to look at content() or error() to tell a link from damage.
    EXPECT_EQ(link.extract(), 0);
    EXPECT_EQ(link.content(), KrOleObject::kLink);
    EXPECT_EQ(link.error(), 0);
    EXPECT_TRUE(link.path().isEmpty());
  }
  // Data of another kind: the bytes after the first eight, before the last four.
  std::string other;
  // 20 counts what follows: 4 bytes of filler, the 12 of the payload and 4 more of filler.
  Put32(&other, 20);
  other += "abcdPAYLOAD-1234zzzz";
  KrString path;
  {
    OleStorageObject object(KrOleObject::kXlsStorage, 0, 0, storage(Compound(other, "MBD0002")),
                            nullptr, 0, KrString("MBD0002"));
    ASSERT_EQ(object.extract(), 1);
    EXPECT_EQ(object.content(), KrOleObject::kPresentationData);
    EXPECT_EQ(object.name(), KrString("OLEPresData"));
    path = object.path();
    EXPECT_EQ(ReadFile(path), "PAYLOAD-1234");
  }
  EXPECT_FALSE(Exists(path));
}

// The same compound file is put in a record twice, as it is for instance 0 and deflated for
// instance 1, and must give the same packaged file.
TEST_F(KrOleObjectTest, PptRecordsPlainOrCompressed) {
  const std::string file = "hello, packaged world";
  const std::string inner = Compound(Native("note.txt", 0x30000, file));
  for (int instance : {0, 1}) {
    std::string body;
    if (instance == 0) {
      body = inner;
    } else {
      // compress() takes the room available in bound and leaves the length used there. The resize
      // then cuts the unused tail, which would otherwise be counted in the record's length.
      uLongf bound = compressBound(inner.size());
      std::string z(bound, '\0');
      compress(reinterpret_cast<Bytef*>(&z[0]), &bound,
               reinterpret_cast<const Bytef*>(inner.data()), inner.size());
      z.resize(bound);
      // A compressed body starts with the inflated size, and the record's length covers these four
      // bytes as well.
      Put32(&body, static_cast<uint32_t>(inner.size()));
      body += z;
    }
    std::string record(16, 'p');  // bytes before the record
    // The record's eight-byte header: the instance sits above the low four bits of the first word,
    // then come the type 0x1011 and the length, low byte first. Instance 1 gives 10 00 11 10 and
    // the length.
    record.push_back(static_cast<char>(instance << 4));
    record.push_back('\0');
    record += "\x11\x10";
    Put32(&record, static_cast<uint32_t>(body.size()));
    record += body;
    std::vector<cfb::Entry> entries(1);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].child = 1;
    cfb::Entry pool;
    pool.name = u"ExOleObjStg";
    pool.data = record;
    entries.push_back(pool);
    KrStorage* s = storage(cfb::Build(entries).bytes);
    KrStream* stream = s->openStream("ExOleObjStg");
    ASSERT_NE(stream, nullptr);
    // No storage is passed here: the object reads straight from the stream, starting at the header
    // that follows the 16 filler bytes.
    OleStorageObject object(KrOleObject::kPptRecord, 0, 0, nullptr, stream, 16, KrString());
    ASSERT_EQ(object.extract(), 1) << instance;
    EXPECT_EQ(ReadFile(object.path()), file);
  }
}

TEST_F(KrOleObjectTest, PackagePartsHoldTheNativeDataOrAreTheFile) {
  zipfx::ZipFixture f;
  f.entries.push_back({"[Content_Types].xml", "<Types/>"});
  f.entries.push_back({"_rels/.rels", "<Relationships/>"});
  f.entries.push_back({"word/embeddings/oleObject1.bin", Compound(Native("plan.vsd", 0x30000, "VSD"))});
  f.entries.push_back({"word/embeddings/Book1.xlsx", "PK-the-workbook"});
  // Declared before the package, so the bytes outlive it.
  const std::string zip = f.build();
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(zip.data()),
                                     static_cast<uint32_t>(zip.size())));
  {
    // Part names are found with or without the leading slash; the zip entries have none, and the
    // workbook below is asked for without one.
    OlePackageObject object(KrOleObject::kPackagePart, 0, 0, &package,
                            KrString("/word/embeddings/oleObject1.bin"), 0, false);
    ASSERT_EQ(object.extract(), 1);
    EXPECT_EQ(ReadFile(object.path()), "VSD");
  }
  KrString extracted;
  {
    // The content is given up front as an embedded file, so the part's bytes are written as they
    // are rather than searched for native data.
    OlePackageObject object(KrOleObject::kPackagePart, KrOleObject::kEmbeddedFile, 0, &package,
                            KrString("word/embeddings/Book1.xlsx"), 3, false);
    ASSERT_EQ(object.extract(), 1);
    extracted = object.path();
    EXPECT_EQ(ReadFile(extracted), "PK-the-workbook");
  }
  EXPECT_FALSE(Exists(extracted));
  // A part name used as the path is never deleted: it is not the object's file.
  {
    OlePackageObject object(KrOleObject::kPackagePart, KrOleObject::kEmbeddedFile, 0, &package,
                            KrString("word/embeddings/Book1.xlsx"), 3, true);
    ASSERT_EQ(object.extract(), 1);
    EXPECT_EQ(object.path(), KrString("word/embeddings/Book1.xlsx"));
  }
  OlePackageObject missing(KrOleObject::kPackagePart, 0, 0, &package, KrString("word/none.bin"), 0,
                           false);
  EXPECT_EQ(missing.extract(), 0);
  EXPECT_EQ(missing.error(), KrOleObject::kNoPart);
}

// A part's bytes taken out of their package (a copied object of another
// document) give the same files as the part does: its native data, or the
// file itself under the part's name, deleted with the object; empty bytes
// are no part.
TEST_F(KrOleObjectTest, HeldPartBytesGiveWhatTheirPartGives) {
  // Copies the text into a vector of its own with shared ownership, so the bytes stay valid after
  // the temporary string is gone.
  auto held = [](const std::string& text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  };
  {
    OlePackageObject object(KrOleObject::kPackagePart, 0, 0, held(Compound(Native("plan.vsd", 0x30000, "VSD"))),
                            KrString("/word/embeddings/oleObject1.bin"), 0);
    ASSERT_EQ(object.extract(), 1);
    EXPECT_EQ(ReadFile(object.path()), "VSD");
  }
  KrString extracted;
  {
    OlePackageObject object(KrOleObject::kPackagePart, KrOleObject::kEmbeddedFile, 0, held("PK-the-workbook"),
                            KrString("word/embeddings/Book1.xlsx"), 3);
    ASSERT_EQ(object.extract(), 1);
    extracted = object.path();
    EXPECT_EQ(ReadFile(extracted), "PK-the-workbook");
    const char* path = extracted.latin1();
    ASSERT_NE(path, nullptr);
    const size_t n = std::strlen(path);
    // The length is tested first because path + n - 10 would point before the string if it were
    // shorter than the ten characters of "Book1.xlsx".
    EXPECT_TRUE(n >= 10 && std::strcmp(path + n - 10, "Book1.xlsx") == 0) << path;
    EXPECT_EQ(object.extract(), 1) << "taken out once";
    EXPECT_EQ(object.path(), extracted);
  }
  EXPECT_FALSE(Exists(extracted));
  // The pointer is set but the vector has no bytes, which counts as a missing part, not as
  // unreadable data.
  OlePackageObject empty(KrOleObject::kPackagePart, 0, 0, held(""), KrString("word/none.bin"), 0);
  EXPECT_EQ(empty.extract(), 0);
  EXPECT_EQ(empty.error(), KrOleObject::kNoPart);
}

TEST_F(KrOleObjectTest, CorpusObjectsHandOverTheirPackagedFiles) {
  // A workbook packaging a zip archive (an OLE 1.0 package in an object part)
  // and a Word document whose object pool holds an embedded document.
  const std::string workbook = KrReadFile(KrCorpusDir() + "/xlsx/WithEmbeded.xlsx");
  // Only a missing workbook skips the test; once it has been found, the Word document is required
  // too.
  if (workbook.empty()) GTEST_SKIP() << "no corpus";
  OoxmlPackage package;
  ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(workbook.data()),
                                     static_cast<uint32_t>(workbook.size())));
  KrString path;
  {
    OlePackageObject object(KrOleObject::kPackagePart, 0, 0, &package,
                            KrString("/xl/embeddings/oleObject1.bin"), 0, false);
    ASSERT_EQ(object.extract(), 1);
    EXPECT_EQ(object.content(), KrOleObject::kEmbeddedFile);
    EXPECT_EQ(object.name(), KrString("c.xls.zip"));
    path = object.path();
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "PK");  // the packaged archive itself
  }
  EXPECT_FALSE(Exists(path));
  // A pool entry holding a document, not a package: no native-data stream.
  const std::string doc = KrReadFile(KrCorpusDir() + "/doc/word_with_embeded.doc");
  ASSERT_FALSE(doc.empty());
  // The local variable hides the fixture's method of the same name, hence this->.
  KrStorage* storage = this->storage(doc);
  ASSERT_NE(storage, nullptr);
  OleStorageObject object(KrOleObject::kDocObjectPool, 0, 0, storage, nullptr, 0,
                          KrString("1269427300"));
  EXPECT_EQ(object.extract(), 0);
  EXPECT_EQ(object.error(), KrOleObject::kNoNative);
}

TEST_F(KrOleObjectTest, DamagedObjectsFailWithTheirCode) {
  std::string longTemp;
  // The stated 100 is more than the 20 bytes that follow, and the temporary path's size is the
  // largest signed 32-bit value, so adding it to a signed position would overflow. The object must
  // report kUnreadable.
  Put32(&longTemp, 100);
  longTemp += std::string(2, '\0') + "x.bin" + '\0' + "src" + '\0';
  Put32(&longTemp, 0x30000);
  Put32(&longTemp, 0x7FFFFFFF);  // a temporary path longer than the data
  std::string shortData = Native("big.bin", 0x30000, "");
  // The data size claims far more than the stream holds: what is there is written.
  shortData.replace(shortData.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  struct Case {
    const char* what;
    std::string native;
    int32_t result, error;
  } cases[] = {
      {"label of dots", Native("..", 0x30000, "x"), 0, KrOleObject::kNoFile},
      {"label ending in a slash", Native("dir/", 0x30000, "x"), 0, KrOleObject::kNoFile},
      {"temporary path past the header", longTemp, 0, KrOleObject::kUnreadable},
      {"four bytes", std::string("\x01\x02\x03\x04", 4), 0, KrOleObject::kUnreadable},
      {"data size past the stream", shortData, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own storage name, MBD1 to MBD5, and the object is asked for that same
    // name.
    const std::string name = "MBD" + std::to_string(++n);
    OleStorageObject object(KrOleObject::kXlsStorage, 0, 0, storage(Compound(c.native, name)),
                            nullptr, 0, KrString(name.c_str()));
    EXPECT_EQ(object.extract(), c.result) << c.what;
    EXPECT_EQ(object.error(), c.error) << c.what;
  }
  // No storage of that name, and no native stream in it.
  OleStorageObject absent(KrOleObject::kDocObjectPool, 0, 0,
                          storage(Compound(Native("a", 0x30000, "x"), "_1", "ObjectPool")), nullptr,
                          0, KrString("2"));
  EXPECT_EQ(absent.extract(), 0);
  EXPECT_EQ(absent.error(), KrOleObject::kNoNative);
  // A compressed PPT object that inflates to another size.
  std::string record;
  // Instance 1 in the upper half of the byte marks the record as compressed; with no filler before
  // it, the record starts at offset 0.
  record.push_back(0x10);
  record.push_back('\0');
  record += "\x11\x10";
  std::string body;
  // Claims 5000 bytes where the deflated data holds the three of "abc"; the mismatch must end in
  // kBadInflate rather than a short file.
  Put32(&body, 5000);
  uLongf bound = 64;
  std::string z(bound, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &bound, reinterpret_cast<const Bytef*>("abc"), 3);
  z.resize(bound);
  body += z;
  Put32(&record, static_cast<uint32_t>(body.size()));
  record += body;
  std::vector<cfb::Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  entries[0].child = 1;
  cfb::Entry s;
  s.name = u"S";
  s.data = record;
  entries.push_back(s);
  KrStorage* st = storage(cfb::Build(entries).bytes);
  OleStorageObject ppt(KrOleObject::kPptRecord, 0, 0, nullptr, st->openStream("S"), 0, KrString());
  EXPECT_EQ(ppt.extract(), 0);
  EXPECT_EQ(ppt.error(), KrOleObject::kBadInflate);
}
