// RC4 decryption of binary documents: key derivation and the password check
// against the encryption headers of real DOC and XLS files, block keying of
// the DOC stream decryption against a plain RC4 written here, and keystream
// continuation.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OfficeRc4.h"
#include "tests/common/KrTestHeap.h"

namespace {

// Widens the text to 16-bit units and adds a terminating 0. The terminator is needed because
// deriveKey() gets only a pointer and no length. An empty password becomes the single unit 0.
std::vector<uint16_t> Units(const char* text) {
  std::vector<uint16_t> units;
  for (const char* p = text; *p; ++p) units.push_back(static_cast<uint8_t>(*p));
  units.push_back(0);
  return units;
}

std::vector<uint8_t> Md5(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(16);
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_md5(), nullptr);
  return out;
}

// Plain RC4, as the reference.
std::vector<uint8_t> Rc4(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data) {
  // The state is local, so each call starts at the first keystream byte and can't continue an
  // earlier one. RC4 is a XOR with the keystream, so the same function encrypts and decrypts.
  uint8_t s[256];
  for (int k = 0; k < 256; ++k) s[k] = static_cast<uint8_t>(k);
  for (int k = 0, j = 0; k < 256; ++k) {
    j = (j + s[k] + key[k % key.size()]) & 0xFF;
    std::swap(s[k], s[j]);
  }
  std::vector<uint8_t> out(data.size());
  for (size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = data[n] ^ s[(s[i] + s[j]) & 0xFF];
  }
  return out;
}

// The scheme written out plainly: the 5-byte key and the key of a block.
std::vector<uint8_t> TruncatedKey(const char* password, const std::vector<uint8_t>& salt) {
  // The password is hashed as UTF-16 little-endian without a terminator, unlike the array from
  // Units(). The first 5 bytes of that hash and the 16-byte salt are then repeated 16 times, which
  // gives 16 * 21 = 336 bytes, and the first 5 bytes of their MD5 are the key.
  std::vector<uint8_t> utf16;
  for (const char* p = password; *p; ++p) {
    utf16.push_back(static_cast<uint8_t>(*p));
    utf16.push_back(0);
  }
  const std::vector<uint8_t> h0 = Md5(utf16);
  std::vector<uint8_t> repeated;
  for (int i = 0; i < 16; ++i) {
    repeated.insert(repeated.end(), h0.begin(), h0.begin() + 5);
    repeated.insert(repeated.end(), salt.begin(), salt.end());
  }
  const std::vector<uint8_t> h1 = Md5(repeated);
  return std::vector<uint8_t>(h1.begin(), h1.begin() + 5);
}
// Appends the block number as 4 little-endian bytes, so block 3 adds 03 00 00 00 and the MD5 input
// is 9 bytes long. All 16 bytes of the digest serve as the RC4 key, although only 5 of them come
// from the password.
std::vector<uint8_t> BlockKey(const std::vector<uint8_t>& key5, uint32_t block) {
  std::vector<uint8_t> input = key5;
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(block >> (8 * i)));
  return Md5(input);
}

std::string ReadAll(KrStream* s) {
  std::string out(s->size(), '\0');
  s->seek(0);
  out.resize(s->read(&out[0], s->size()));
  return out;
}

// Handles ASCII only: each character becomes its byte and a zero byte.
std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

class OfficeRc4Test : public KrTestHeap {
 protected:
  // The base is set up before the cipher, and TearDown() goes in reverse, so the cipher is
  // released while the base's setup is still in place.
  void SetUp() override {
    KrTestHeap::SetUp();
    m_rc4.init();
  }
  void TearDown() override {
    m_rc4.release();
    KrTestHeap::TearDown();
  }
  // Returns null if the file is missing or empty, on which the tests skip themselves. The storage
  // borrows m_bytes, so a second call must wait until the first storage is deleted.
  KrStorage* open(const std::string& name) {
    m_bytes = KrReadFile(KrCorpusDir() + "/encrypted/" + name);
    if (m_bytes.empty()) return nullptr;
    KrStorage* storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                    static_cast<uint32_t>(m_bytes.size()));
    return storage;
  }
  OfficeRc4 m_rc4;
  std::string m_bytes;
};

const std::vector<uint8_t> kSalt = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                    0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

TEST_F(OfficeRc4Test, DocumentStreamIsDecryptedIn512ByteBlocks) {
  // Stream sizes: a multiple of 512, one block and a part, an empty stream.
  for (uint32_t size : {1024u, 1000u, 512u, 1u, 0u}) {
    std::vector<uint8_t> plain(size);
    for (uint32_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 13 + 5);
    // The encrypted stream, block by block with the reference.
    const std::vector<uint8_t> key5 = TruncatedKey("secret", kSalt);
    std::vector<uint8_t> encrypted;
    // Each block of 512 bytes gets its own key and a fresh keystream. For 1000 bytes the loop
    // makes block 0 with 512 bytes and block 1 with 488; for size 0 it does not run.
    for (uint32_t at = 0, n = 0; at < size; at += 512, ++n) {
      const uint32_t len = size - at < 512 ? size - at : 512;
      const std::vector<uint8_t> part(plain.begin() + at, plain.begin() + at + len);
      const std::vector<uint8_t> done = Rc4(BlockKey(key5, n), part);
      encrypted.insert(encrypted.end(), done.begin(), done.end());
    }
    KrStream* source = new KrStream("WordDocument", size);
    ASSERT_NE(source, nullptr);
    // An empty vector may give a null data pointer, so the empty stream is not written at all.
    if (size != 0) {
      ASSERT_EQ(source->write(encrypted.data(), size), size);
    }

    const std::vector<uint16_t> password = Units("secret");
    m_rc4.deriveKey(password.data(), kSalt.data());
    // The result is a separate stream that the test deletes along with the source. It must arrive
    // rewound and with the same name and size, even for the empty stream.
    KrStream* copy = m_rc4.decryptStream(source);
    ASSERT_NE(copy, nullptr) << size;
    EXPECT_STREQ(copy->name(), "WordDocument");
    EXPECT_EQ(copy->size(), size);
    EXPECT_EQ(copy->tell(), 0u);
    EXPECT_EQ(ReadAll(copy), std::string(plain.begin(), plain.end())) << size;
    delete copy;
    delete source;
  }
}

TEST_F(OfficeRc4Test, OneCallAndTwoCallsAndSkipsShareTheKeystream) {
  const std::vector<uint16_t> password = Units("abc");
  m_rc4.deriveKey(password.data(), kSalt.data());
  std::vector<uint8_t> data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> whole(1024), halves(1024), skipped(512);
  // setBlock() puts the keystream back to the start of the block, so it has to come before each
  // run that is compared with another.
  ASSERT_TRUE(m_rc4.setBlock(3));
  ASSERT_TRUE(m_rc4.decrypt(data.data(), 1024, whole.data(), 1024));
  ASSERT_TRUE(m_rc4.setBlock(3));
  ASSERT_TRUE(m_rc4.decrypt(data.data(), 512, halves.data(), 512));
  // No setBlock() in between: the second call has to go on at keystream byte 512, where the first
  // one stopped.
  ASSERT_TRUE(m_rc4.decrypt(data.data() + 512, 512, halves.data() + 512, 512));
  EXPECT_EQ(whole, halves);
  // The reference runs through all 1024 bytes with the key of block 3. So decrypt() does not
  // change the key after 512 bytes by itself; moving on to the next block is up to the caller.
  EXPECT_EQ(whole, Rc4(BlockKey(TruncatedKey("abc", kSalt), 3), data));
  // Skipping reaches the same place in the keystream (1,500 takes two
  // scratch pieces).
  ASSERT_TRUE(m_rc4.setBlock(3));
  ASSERT_TRUE(m_rc4.skip(512));
  ASSERT_TRUE(m_rc4.decrypt(data.data() + 512, 512, skipped.data(), 512));
  EXPECT_TRUE(std::equal(skipped.begin(), skipped.end(), whole.begin() + 512));
  std::vector<uint8_t> longData(2000, 0x5A), longWhole(2000), tail(500);
  ASSERT_TRUE(m_rc4.setBlock(0));
  ASSERT_TRUE(m_rc4.decrypt(longData.data(), 2000, longWhole.data(), 2000));
  ASSERT_TRUE(m_rc4.setBlock(0));
  ASSERT_TRUE(m_rc4.skip(1500));
  // A skip of 0 succeeds and must not move the keystream. The comparison below would fail if it
  // did, as 1500 + 500 covers exactly the end of the 2000 bytes.
  EXPECT_TRUE(m_rc4.skip(0));
  ASSERT_TRUE(m_rc4.decrypt(longData.data(), 500, tail.data(), 500));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), longWhole.begin() + 1500));
  // A short output is refused.
  EXPECT_FALSE(m_rc4.decrypt(data.data(), 16, whole.data(), 15));
}

// Walks through the states of the object. After init() without a key decrypt() refuses; after
// release() setBlock() and verify() refuse as well; a new init() makes setBlock() work again, even
// before a key is derived.
TEST_F(OfficeRc4Test, UnkeyedAndReleasedCiphersRefuse) {
  uint8_t buffer[16] = {};
  EXPECT_FALSE(m_rc4.decrypt(buffer, 16, buffer, 16));  // never keyed
  m_rc4.release();
  EXPECT_FALSE(m_rc4.setBlock(0));
  EXPECT_FALSE(m_rc4.verify(buffer, buffer));
  m_rc4.init();
  EXPECT_TRUE(m_rc4.setBlock(0));
}

// The encryption header of an RC4 document: after the 4-byte version 1.1,
// salt, encrypted verifier and encrypted verifier hash (16 bytes each).
struct Rc4Header {
  uint8_t salt[16], verifier[16], verifierHash[16];
};

// Needs 4 + 3 * 16 = 52 bytes from the offset on, and tests that first so that the reads after it
// stay inside the string. Only the low bytes of the two version words are compared. On false the
// header is left unfilled.
bool HeaderAt(const std::string& bytes, size_t at, Rc4Header* h) {
  if (at + 52 > bytes.size() || bytes[at] != 1 || bytes[at + 2] != 1) return false;
  std::memcpy(h->salt, bytes.data() + at + 4, 16);
  std::memcpy(h->verifier, bytes.data() + at + 20, 16);
  std::memcpy(h->verifierHash, bytes.data() + at + 36, 16);
  return true;
}

TEST_F(OfficeRc4Test, WordDocumentOpensWithItsPasswordOnly) {
  KrStorage* storage = open("poi-password_tika_binaryrc4.doc");
  if (storage == nullptr) GTEST_SKIP() << "corpus not found";
  KrStream* word = storage->openStream("WordDocument");
  ASSERT_NE(word, nullptr);
  const std::string clear = ReadAll(word);
  ASSERT_GT(clear.size(), 68u);
  // The flags are read from the stream before anything is decrypted, since the start of a Word
  // document stays in clear. Bytes 10 and 11 form a little-endian word; its bit 0x0200 then
  // selects the table stream that holds the encryption header.
  const uint16_t flags = static_cast<uint16_t>(static_cast<uint8_t>(clear[10]) |
                                               (static_cast<uint8_t>(clear[11]) << 8));
  ASSERT_TRUE(flags & 0x0100) << "encrypted";
  ASSERT_FALSE(flags & 0x8000) << "not XOR";
  KrStream* table = storage->openStream((flags & 0x0200) ? "1Table" : "0Table");
  ASSERT_NE(table, nullptr);
  Rc4Header header;
  ASSERT_TRUE(HeaderAt(ReadAll(table), 0, &header));

  // The near misses cover an empty password, another case, one character too few and one too many.
  for (const char* wrong : {"", "Tika", "tik", "tikaa"}) {
    const std::vector<uint16_t> p = Units(wrong);
    m_rc4.deriveKey(p.data(), header.salt);
    EXPECT_FALSE(m_rc4.verify(header.verifier, header.verifierHash)) << wrong;
  }
  const std::vector<uint16_t> password = Units("tika");
  m_rc4.deriveKey(password.data(), header.salt);
  ASSERT_TRUE(m_rc4.verify(header.verifier, header.verifierHash));

  // No setBlock() is needed after verify(): decryptStream() sets the key of each block itself, so
  // the keystream used up by the check does not matter.
  KrStream* plain = m_rc4.decryptStream(word);
  ASSERT_NE(plain, nullptr);
  const std::string text = ReadAll(plain);
  EXPECT_EQ(text.size(), clear.size());
  const std::string wanted = "This is an encrypted Word 2007 File";
  // Word may store text as single bytes or as UTF-16, so either form counts.
  EXPECT_TRUE(text.find(wanted) != std::string::npos ||
              text.find(Utf16(wanted)) != std::string::npos);
  // The text must be absent before decryption, or finding it afterwards would prove nothing.
  EXPECT_EQ(clear.find(wanted), std::string::npos);
  delete plain;
  delete storage;
}

TEST_F(OfficeRc4Test, WorkbookFilePassVerifiesItsPassword) {
  KrStorage* storage = open("poi-password.xls");
  if (storage == nullptr) GTEST_SKIP() << "corpus not found";
  KrStream* book = storage->openStream("Workbook");
  ASSERT_NE(book, nullptr);
  const std::string bytes = ReadAll(book);
  // Walk the records to FILEPASS (0x002F): encryption type 1, then the header.
  size_t at = 0;
  Rc4Header header;
  bool found = false;
  // A record is a 2-byte type, a 2-byte length and then the data. The step is 4 + length, so a
  // record with 16 bytes of data at 0 leads to 20, and even an empty one moves on by 4, so the
  // walk ends.
  while (at + 4 <= bytes.size()) {
    const uint16_t type = static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                                (static_cast<uint8_t>(bytes[at + 1]) << 8));
    const uint16_t length = static_cast<uint16_t>(static_cast<uint8_t>(bytes[at + 2]) |
                                                  (static_cast<uint8_t>(bytes[at + 3]) << 8));
    if (type == 0x002F) {
      ASSERT_EQ(bytes[at + 4], 1);
      // The header starts 6 bytes into the record, after the 4 bytes of type and length and the
      // 2-byte encryption type.
      found = HeaderAt(bytes, at + 6, &header);
      break;
    }
    at += 4 + length;
  }
  ASSERT_TRUE(found) << "an RC4 FILEPASS record";
  // Differs from the right password only in the case of the first letter.
  const std::vector<uint16_t> wrong = Units("Password");
  m_rc4.deriveKey(wrong.data(), header.salt);
  EXPECT_FALSE(m_rc4.verify(header.verifier, header.verifierHash));
  // A failed check leaves the object usable for the next password.
  const std::vector<uint16_t> password = Units("password");
  m_rc4.deriveKey(password.data(), header.salt);
  EXPECT_TRUE(m_rc4.verify(header.verifier, header.verifierHash));
  delete storage;
}

}  // namespace
