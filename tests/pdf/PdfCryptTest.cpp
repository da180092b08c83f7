/*
 * Checks PDF decryption from the primitives up to whole documents. Digests and RC4 are compared
 * with published vectors, and AES streams are fed data that the test encrypts itself under the key
 * the stream derives for its object. The corpus cases then open real encrypted files with owner,
 * user, wrong or absent passwords, compare the permissions granted and look for drawing operators
 * in the first page, which only a correct key should reveal. A last test covers documents whose
 * header is not at the start, where the header has to be found before the object table is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/context/KrFile.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfCrypto.h"
#include "pdf/crypt/PdfDecryptStream.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFileStream.h"

namespace {

using PdfCryptTest = KrTestHeap;

// Each byte takes two digits, and the third character of b is room for the terminator that
// snprintf writes.
std::string Hex(const uint8_t* p, int n) {
  std::string s;
  char b[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", p[i]);
    s += b;
  }
  return s;
}

TEST_F(PdfCryptTest, DigestVectorsAndInPlaceHashing) {
  uint8_t d[32];
  ASSERT_TRUE(PdfMd5(reinterpret_cast<const uint8_t*>(""), 0, d));
  EXPECT_EQ(Hex(d, 16), "d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_TRUE(PdfMd5(reinterpret_cast<const uint8_t*>("abc"), 3, d));
  EXPECT_EQ(Hex(d, 16), "900150983cd24fb0d6963f7d28e17f72");
  ASSERT_TRUE(PdfSha256(reinterpret_cast<const uint8_t*>("abc"), 3, d));
  EXPECT_EQ(Hex(d, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  uint8_t buf[16] = {1, 2, 3};
  uint8_t copy[16];
  std::memcpy(copy, buf, 16);
  uint8_t expect[16];
  PdfMd5(copy, 16, expect);
  // Input and output are the same buffer here, so the digest must be written only after all input
  // has been consumed. The untouched copy gives the value to compare with.
  PdfMd5(buf, 16, buf);
  EXPECT_EQ(Hex(buf, 16), Hex(expect, 16));
}

TEST_F(PdfCryptTest, Rc4TwiceRestoresTheInput) {
  const uint8_t key[5] = {1, 2, 3, 4, 5};
  std::string text = "attack at dawn";
  std::vector<uint8_t> a(text.size()), b(text.size());
  ASSERT_TRUE(PdfRc4(key, 5, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<int32_t>(text.size()), a.data()));
  // RC4 combines the data with a key stream by exclusive or, so a second pass with the same key
  // and a fresh start undoes the first.
  ASSERT_TRUE(PdfRc4(key, 5, a.data(), static_cast<int32_t>(a.size()), b.data()));
  EXPECT_EQ(std::string(b.begin(), b.end()), text);
  // RFC 6229: the key stream of the 40-bit key 0102030405.
  uint8_t zeros[8] = {0}, stream[8];
  // Encrypting zeros yields the bare key stream, since x ^ 0 is x, and that can be compared with
  // the published bytes.
  ASSERT_TRUE(PdfRc4(key, 5, zeros, 8, stream));
  EXPECT_EQ(Hex(stream, 8), "b2396305f03dc027");
}

// AES data: a 16-byte vector and blocks encrypted so that decryption gives
// `plain` (the padding bytes are part of it).
std::string AesData(const uint8_t* key, int keyLen, const std::string& plain) {
  // CBC encryption by hand from ECB decryption's inverse is not at hand, so
  // encrypt through a 128-bit encryptor for 16-byte keys only.
  uint8_t iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  PdfCipher enc;
  EXPECT_TRUE(enc.init(PdfCipher::kAes128Encrypt, key, keyLen, iv));
  // The vector goes in front of the cipher text, because the decrypting stream takes its vector
  // from the first 16 bytes of the data.
  std::string out(reinterpret_cast<char*>(iv), 16);
  std::vector<uint8_t> c(plain.size());
  // No padding is added on the way: plain must already be a multiple of 16 bytes with whatever
  // padding the case wants to try.
  EXPECT_TRUE(enc.update(reinterpret_cast<const uint8_t*>(plain.data()),
                         static_cast<int32_t>(plain.size()), c.data()));
  out.append(c.begin(), c.end());
  return out;
}

std::string ReadAll(PdfStream* s) {
  std::string out;
  s->reset();
  int c;
  while ((c = s->getChar()) != -1) out.push_back(static_cast<char>(c));
  return out;
}

TEST_F(PdfCryptTest, AesStreamsRemoveThePaddingOfTheLastBlock) {
  uint8_t fileKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The object key of object 7, generation 0.
  PdfDecryptStream probe(PdfTestStream(""), fileKey, cryptAES, 16, 7, 0);
  int32_t keyLen;
  // The stream encrypts with a key mixed from the file key, object number and generation, so the
  // test data has to use this key and the streams below the same 7 and 0. The probe stays alive
  // for as long as objKey is used.
  const uint8_t* objKey = probe.getObjectKey(&keyLen);
  ASSERT_EQ(keyLen, 16);
  struct Case {
    std::string plain;
    std::string expected;
  };
  std::string block(16, 'A');
  // The last byte says how many bytes to drop: 13 letters and three bytes of 3 fill one block and
  // leave 13. A final 0 is no valid count, so that block is kept in full.
  Case cases[] = {
      {"Hello, world!\x03\x03\x03", "Hello, world!"},
      {block + std::string(16, '\x10'), block},  // a whole padding block
      {std::string(15, 'B') + std::string(1, '\0'), std::string(15, 'B') + std::string(1, '\0')},
      {std::string(16, '\x10'), ""},  // 32 bytes: nothing
  };
  for (const Case& c : cases) {
    std::string data = AesData(objKey, 16, c.plain);
    PdfDecryptStream s(PdfTestStream(data), fileKey, cryptAES, 16, 7, 0);
    EXPECT_EQ(ReadAll(&s), c.expected);
    // Byte-wise and block-wise reading agree.
    s.reset();
    char buf[64];
    int n = s.getBlock(buf, sizeof(buf));
    // The largest expected text is 16 bytes, so one call with 64 bytes of room has to deliver
    // everything. An empty result may be reported as 0 or less, which must not reach the string's
    // length.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), c.expected);
  }
  // Shorter than the vector and one block: nothing, never a read past it.
  PdfDecryptStream shortData(PdfTestStream("0123456789abcdef0123"), fileKey, cryptAES, 16, 7, 0);
  EXPECT_EQ(ReadAll(&shortData), "");
  PdfDecryptStream look(PdfTestStream(AesData(objKey, 16, cases[0].plain)), fileKey, cryptAES, 16,
                        7, 0);
  look.reset();
  EXPECT_EQ(look.lookChar(), 'H');
  EXPECT_EQ(look.lookChar(), 'H');
  EXPECT_EQ(look.getChar(), 'H');
  // Looking ahead does not move the position, and it counts decrypted bytes: it is 1 after one
  // character, with the 16 bytes of the vector left out.
  EXPECT_EQ(look.getPos(), 1);
}

// ---- encrypted corpus files -----------------------------------------------------------------

struct EncryptedCase {
  const char* file;
  const char* owner;  // null: none given
  const char* user;
  bool opens;
  bool ownerOk;
  bool content = true;  // the first page's content is checked
};

// The first page's content, decoded (up to 64 KiB).
std::string FirstPageContent(PdfXRef* xref) {
  // Goes from the catalog to the page tree and follows the first kid at each level until a Page
  // turns up. Anything of the wrong type on the way ends in an empty string instead of a failure
  // here.
  PdfObject node;
  xref->fetch(xref->getRootNum(), xref->getRootGen(), &node);
  PdfObject next;
  if (node.isDict()) node.dict->lookup("Pages", &next);
  node.free();
  // A plain assignment hands over what next holds, so next is not freed separately. The same is
  // done with first below.
  node = next;
  // The depth limit ends the walk in a damaged tree whose kids lead back to their parents.
  for (int depth = 0; depth < 16 && node.isDict() && !node.dict->isType("Page"); ++depth) {
    PdfObject kids;
    node.dict->lookup("Kids", &kids);
    node.free();
    if (kids.isArray()) kids.array->get(0, &node);
    kids.free();
  }
  std::string out;
  PdfObject contents;
  if (node.isDict()) node.dict->lookup("Contents", &contents);
  node.free();
  if (contents.isArray()) {
    PdfObject first;
    contents.array->get(0, &first);
    contents.free();
    contents = first;
  }
  if (contents.isStream()) {
    contents.stream->reset();
    char buf[4096];
    int n;
    while (out.size() < 65536 && (n = contents.stream->getBlock(buf, sizeof(buf))) > 0) {
      out.append(buf, n);
    }
    contents.stream->close();
  }
  contents.free();
  return out;
}

class PdfEncryptedCorpusTest : public KrTestHeap,
                               public ::testing::WithParamInterface<EncryptedCase> {};

TEST_P(PdfEncryptedCorpusTest, PasswordsOpenAndContentDecrypts) {
  const EncryptedCase& c = GetParam();
  std::string path = KrCorpusDir() + "/pdf/" + c.file;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, c.owner, c.user, &err);
  ASSERT_NE(doc, nullptr);
  // Reported without stopping, so that the document is still deleted at the end. The branches
  // after it can then rely on an open document or on an expected refusal.
  if (c.opens && err != 0) {
    ADD_FAILURE() << c.file << " did not open: " << err;
  } else if (c.opens) {
    PdfXRef* xref = doc->getXRef();
    EXPECT_TRUE(xref->isEncrypted());
    // With the owner password printing, copying and changing must all be allowed. With the user
    // password the plain calls must agree with the ones given true, so a restricted file stays
    // restricted.
    EXPECT_EQ(xref->okToPrint() && xref->okToCopy() && xref->okToChange(),
              c.ownerOk || (xref->okToPrint(true) && xref->okToCopy(true) && xref->okToChange(true)));
    if (c.ownerOk) {
      EXPECT_TRUE(xref->okToAssemble());
    }
    std::string content = c.content ? FirstPageContent(xref) : "BT";
    bool drawn =
        content.find("BT") != std::string::npos || content.find(" re") != std::string::npos ||
        content.find(" cm") != std::string::npos || content.find(" m") != std::string::npos;
    EXPECT_TRUE(drawn) << c.file << ": " << content.substr(0, 40);
  } else {
    // A refusal must be about the password: any other error would mean the file broke before the
    // password was judged.
    EXPECT_TRUE(err == pdfErrEncrypted || err == pdfErrBadPassword) << c.file << " " << err;
  }
  delete doc;
}

// Null means that no password was given, which differs from a wrong one: files with an empty user
// password open that way. Several files appear once with each password, and only the owner's sets
// ownerOk. In the rows with accented letters the UTF-8 pair C3 B4 has to become the single byte F4
// before the key is computed.
const EncryptedCase kEncrypted[] = {
    {"pdfium-encrypted.pdf", nullptr, "1234", true, false},
    {"pdfium-encrypted.pdf", "5678", nullptr, true, true},
    {"pdfium-encrypted.pdf", nullptr, nullptr, false, false},
    {"pdfium-encrypted.pdf", "tiger", "tiger", false, false},
    {"pdfium-bug_644.pdf", nullptr, "a", true, false, false},
    {"pdfium-bug_644.pdf", nullptr, "b", false, false},
    {"pdfium-encrypted_hello_world_r2_bad_okey.pdf", nullptr, "a", false, false},
    {"qpdf-20-pages.pdf", nullptr, "user", true, false},
    {"qpdf-20-pages.pdf", "owner", nullptr, true, true},
    {"qpdf-V4-aes-clearmeta.pdf", nullptr, nullptr, true, false},
    {"qpdf-enc-R2,V1,O=master.pdf", nullptr, nullptr, true, false},
    {"qpdf-enc-R2,V1,O=master.pdf", "master", nullptr, true, true},
    {"qpdf-enc-R2,V1,U=view,O=master.pdf", nullptr, "view", true, false},
    {"qpdf-enc-R2,V1,U=view,O=master.pdf", "wrong", "wrong", false, false},
    {"qpdf-enc-R3,V2,O=master.pdf", nullptr, nullptr, true, false},
    {"qpdf-enc-R3,V2,U=view,O=master.pdf", nullptr, "view", true, false},
    {"qpdf-enc-R3,V2,U=view,O=master.pdf", "master", nullptr, true, true},
    // An empty user password of revision 6 opens without any password.
    {"qpdf-enc-XI-R6,V5,O=master.pdf", nullptr, nullptr, true, false},
    {"qpdf-enc-XI-R6,V5,O=master.pdf", "master", nullptr, true, true},
    {"qpdf-enc-XI-R6,V5,U=view,O=master.pdf", nullptr, "view", true, false},
    {"qpdf-enc-XI-R6,V5,U=view,O=master.pdf", "master", nullptr, true, true},
    {"qpdf-enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", nullptr, "wwwww", true, false},
    // A 40-bit crypt key given as Length 40 (bits) decrypts.
    {"qpdf-encrypted-40-bit-R3.pdf", nullptr, "623", true, false},
    // "Identity" crypt filters: the password is checked, the content is
    // read as stored.
    {"qpdf-enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", nullptr, nullptr, false, false},
    {"qpdf-enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", nullptr, "attachment", true,
     false},
    {"qpdf-nontrivial-crypt-filter.pdf", nullptr, "asdfqwer", true, false},
    {"qpdf-nontrivial-crypt-filter.pdf", "asdfqwer", nullptr, true, true},
    {"qpdf-nontrivial-crypt-filter.pdf", nullptr, "wrong", false, false},
    // Passwords of revisions 2 and 3 typed as UTF-8 are tried in Latin-1
    // (these files' user password is "h\xF4tel", their owner one "\xE2ge").
    {"pdfium-encrypted_hello_world_r2.pdf", nullptr, "h\xC3\xB4tel", true, false},
    {"pdfium-encrypted_hello_world_r2.pdf", nullptr, "h\xF4tel", true, false},
    {"pdfium-encrypted_hello_world_r2.pdf", nullptr, "hotel", false, false},
    {"pdfium-encrypted_hello_world_r2.pdf", "\xC3\xA2ge", nullptr, true, true},
    {"pdfium-encrypted_hello_world_r3.pdf", nullptr, "h\xC3\xB4tel", true, false},
    {"pdfium-encrypted_hello_world_r3.pdf", "\xC3\xA2ge", nullptr, true, true},
    // A U string of 16 bytes (all that revision 3 and 4 compare).
    {"qpdf-short-O-U.pdf", nullptr, "19723102477", true, false},
    {"qpdf-short-O-U.pdf", nullptr, "19723102478", false, false},
};

// The index keeps the names unique, as the same file occurs in several rows: the first two become
// "0_pdfium_encrypted_pdf" and "1_pdfium_encrypted_pdf".
std::string CaseName(const ::testing::TestParamInfo<EncryptedCase>& info) {
  std::string s = std::to_string(info.index) + "_";
  for (const char* p = info.param.file; *p != 0; ++p) {
    s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, PdfEncryptedCorpusTest, ::testing::ValuesIn(kEncrypted), CaseName);

TEST_F(PdfCryptTest, HeaderAfterJunkSetsTheStartAndVersion) {
  // Offsets of the table count from the "%" of the header.
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog >>");
  f.add("33");
  f.finish();
  std::string junk(500, 'j');
  struct Case {
    std::string bytes;
    bool found;
    double version;
  };
  // The first header found wins, so 1.7 hides the 1.4 behind it. One without a number still counts
  // when more follows and gives version 0. With 1019 spaces in front, the five characters of
  // "%PDF-" would end at byte 1024, and that is already too late to be found.
  Case cases[] = {
      {junk + f.bytes, true, 1.4},
      {"%PDF-1.7\n" + f.bytes, true, 1.7},
      {"%PDF-\n%comment\n" + f.bytes, true, 0},
      {"%PDF-   \n", false, 0},
      {std::string(1019, ' ') + f.bytes, false, 0},
  };
  for (const Case& c : cases) {
    PdfDocument doc;
    doc.setBaseStream(PdfTestStream(c.bytes));
    EXPECT_EQ(doc.checkHeader(), c.found);
    EXPECT_DOUBLE_EQ(doc.getPdfVersion(), c.version);
    // Only the junk row goes on to the table. Where another header stands in front, the offsets
    // inside f no longer count from the header that was found. The check above must come first,
    // since it sets the start the table reader uses.
    if (c.found && c.version == 1.4) {
      doc.setXRef(new PdfXRef(doc.getBaseStream()));
      ASSERT_TRUE(doc.getXRef()->isOk());
      // Shows that the table was read at its shifted place, 500 bytes further on; a rebuild by
      // scanning would also find the objects and hide a wrong start.
      EXPECT_FALSE(doc.getXRef()->wasRebuilt());
      PdfObject o;
      EXPECT_EQ(doc.getXRef()->fetch(2, 0, &o)->intg, 33);
      // Passwords given to an unencrypted file are ignored.
      PdfString pw("x");
      EXPECT_TRUE(doc.setupDecryption(&pw, &pw));
    }
  }
}

}  // namespace
