// Encrypted OOXML packages: the corpus with its passwords against the
// reference decryptions, the distinct failures (no password, wrong password,
// unsupported), hostile EncryptionInfo streams, and no temporary file or
// password left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrHeap_p.h"
#include "platform/BSettings.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrOffCrypt.h"
#include "storage/KrStorage.h"
#include "storage/OffCryptAgile.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/CfbBuilder.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

std::string g_lastPackage;  // the decrypted bytes the opener saw

bool OpenAndKeep(OoxmlPackage* package, const char* path) {
  g_lastPackage = KrReadFile(path);
  return package->open(KrString(path));
}

class KrOffCryptTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ASSERT_FALSE(m_dir.path().empty());
    impNativeSetTempPathUtf8(m_dir.path().c_str());
    KrOffCrypt::setPackageOpener(OpenAndKeep);
    g_lastPackage.clear();
    m_package = std::make_unique<OoxmlPackage>();
  }
  void TearDown() override {
    m_package.reset();
    KrDestroyDecryptContext();
    KrOffCryptSetDefaultPassword("VelvetSweatshop");
    BResetSettings();
    KrReleaseFileLayer();
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }

  // Opens the compound file `bytes` and decrypts it with `password` (null:
  // none given); the error word, or 1 when none was recorded.
  int32_t open(const std::string& bytes, const char* password, bool* opened) {
    m_bytes = bytes;
    KrGetContext()->m_status.nStatus = 1;
    if (password != nullptr) {
      EXPECT_TRUE(KrGetDecryptContext(0)->setPassword(password));
    }
    KrStorage* storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                    static_cast<uint32_t>(m_bytes.size()));
    m_package->close();
    *opened = KrOffCrypt::openEncryptedPackage(storage, m_package.get());
    delete storage;
    return KrGetContext()->m_status.nStatus;
  }

  int32_t openCorpus(const std::string& name, const char* password, bool* opened) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/encrypted/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return open(bytes, password, opened);
  }

  // The files left in the engine's temporary folder.
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    DIR* d = opendir(m_dir.path().c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    closedir(d);
    return names;
  }

  KrFileTestDir m_dir;
  std::string m_bytes;
  std::unique_ptr<OoxmlPackage> m_package;  // engine heap: gone before the heap is checked
};

struct CorpusCase {
  const char* file;
  const char* password;   // null: the default password must do
  const char* reference;  // msoffcrypto-tool's output, or null
  size_t size;            // the package size, or 0
};

TEST_F(KrOffCryptTest, CorpusPackagesDecryptToTheirReferencePackages) {
  const CorpusCase cases[] = {
      {"msoffcrypto-ecma376standard_password.docx", "Password1234_",
       "msoffcrypto-ecma376standard_password_plain.docx", 0},
      {"msoffcrypto-example_password.docx", "Password1234_", "msoffcrypto-example.docx", 0},
      {"msoffcrypto-example_password.xlsx", "Password1234_", "msoffcrypto-example.xlsx", 0},
      {"poi-protected_agile.docx", nullptr, nullptr, 12810},
      {"poi-protect.xlsx", nullptr, nullptr, 0},
      {"poi-extenxls_pwd123.xlsx", "pwd123", nullptr, 0},
      {"poi-60320-protected.xlsx", "Test001!!", nullptr, 0},
      {"poi-bug53475-password-is-pass.docx", "pass", nullptr, 0},
      {"poi-bug53475-password-is-solrcell.docx", "solrcell", nullptr, 0},
      {"poi-protected_passtika.xlsx", "tika", nullptr, 0},
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.file);
    bool opened = false;
    EXPECT_EQ(openCorpus(c.file, c.password, &opened), 1);
    EXPECT_TRUE(opened);
    ASSERT_GE(g_lastPackage.size(), 4u);
    EXPECT_EQ(g_lastPackage.compare(0, 4, "PK\x03\x04"), 0);
    if (c.reference != nullptr) {
      EXPECT_EQ(g_lastPackage, KrReadFile(KrCorpusDir() + "/encrypted/decrypted/" + c.reference));
    }
    if (c.size != 0) {
      EXPECT_EQ(g_lastPackage.size(), c.size);
    }
    KrDecryptContext* ctx = KrGetDecryptContext(1);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->verified());
    EXPECT_FALSE(ctx->hasPassword());  // dropped once the keys were derived
    ASSERT_NE(ctx->packagePath(), nullptr);
    const std::string path = ctx->packagePath();
    EXPECT_EQ(path.find(m_dir.path() + "/DecryptedPackage-"), 0u);
    m_package->close();
    KrDestroyDecryptContext();
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(KrOffCryptTest, PasswordFailuresAreDistinctAndLeaveNoFile) {
  struct Case {
    const char* file;
    const char* password;
    int32_t code;
  } cases[] = {
      {"msoffcrypto-example_password.docx", "wrong", -22},          // agile
      {"msoffcrypto-ecma376standard_password.docx", "wrong", -22},  // standard
      {"msoffcrypto-example_password.docx", nullptr, -5},
      {"poi-extenxls_pwd123.xlsx", nullptr, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bool opened = true;
    EXPECT_EQ(openCorpus(c.file, c.password, &opened), c.code);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(tempFiles().empty());
    if (c.code == -22) { // the next open starts afresh
      EXPECT_EQ(KrGetDecryptContext(1), nullptr);
    }
  }
  // After a wrong password the right one opens.
  bool opened = false;
  EXPECT_EQ(openCorpus("msoffcrypto-example_password.docx", "Password1234_", &opened), 1);
  EXPECT_TRUE(opened);
}

// Every byte of the engine heap's arenas and fixed pools, blocks in use and
// freed alike.
std::vector<std::pair<const uint8_t*, size_t>> HeapRegions() {
  std::vector<std::pair<const uint8_t*, size_t>> regions;
  KrEngineContext* ctx = KrGetContext();
  auto addRing = [&](KrHeapArena* first) {
    KrHeapArena* a = first;
    while (a != nullptr) {
      regions.emplace_back(reinterpret_cast<const uint8_t*>(a), a->total);
      a = a->next;
      if (a == first) break;
    }
  };
  if (ctx != nullptr && ctx->m_pHeap != nullptr) {
    addRing(ctx->m_pHeap->currentArena);
    addRing(ctx->m_pHeap->auxArena);
    for (KrHeapLargeBlock* b = ctx->m_pHeap->mainLargeBlocks; b != nullptr; b = b->next)
      regions.emplace_back(reinterpret_cast<const uint8_t*>(b), b->total);
    for (KrHeapLargeBlock* b = ctx->m_pHeap->auxLargeBlocks; b != nullptr; b = b->next)
      regions.emplace_back(reinterpret_cast<const uint8_t*>(b), b->total);
  }
  if (ctx != nullptr) {
    for (KrHeapArena* pool : {ctx->m_heapSettings.smallPool, ctx->m_heapSettings.largePool}) {
      if (pool != nullptr) regions.emplace_back(reinterpret_cast<const uint8_t*>(pool), pool->total);
    }
  }
  return regions;
}

// Process memory read through /proc/self/mem: the engine heap's headers and
// free space are poisoned in sanitizer builds, and the kernel's copy does not
// touch them.
std::string RawBytes(const uint8_t* p, size_t n) {
  std::string out(n, '\0');
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  const bool read = fd >= 0 && n > 0 &&
                    pread(fd, &out[0], n, static_cast<off_t>(reinterpret_cast<uintptr_t>(p))) ==
                        static_cast<ssize_t>(n);
  if (fd >= 0) ::close(fd);
  if (!read) out.clear();
  return out;
}

// The C library's main heap ("[heap]" in the process map), read through
// /proc/self/mem into a private mapping so that freed blocks can be looked
// at without touching them; false when the region cannot be read.
bool ScanLibcHeap(const char* const* needles, const size_t* lengths, size_t count, bool* found) {
  *found = false;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[512];
  uintptr_t from = 0, to = 0;
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    if (std::strstr(line, "[heap]") != nullptr) {
      std::sscanf(line, "%lx-%lx", reinterpret_cast<unsigned long*>(&from),
                  reinterpret_cast<unsigned long*>(&to));
      break;
    }
  }
  std::fclose(maps);
  if (to <= from) return false;
  const size_t size = to - from;
  void* copy = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return false;
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  bool read = fd >= 0 && pread(fd, copy, size, static_cast<off_t>(from)) == static_cast<ssize_t>(size);
  if (fd >= 0) ::close(fd);
  const uint8_t* bytes = static_cast<const uint8_t*>(copy);
  for (size_t i = 0; read && i < count; ++i) {
    const uint8_t* n = reinterpret_cast<const uint8_t*>(needles[i]);
    if (std::search(bytes, bytes + size, n, n + lengths[i]) != bytes + size) *found = true;
  }
  munmap(copy, size);
  return read;
}

TEST_F(KrOffCryptTest, PasswordLeavesNoTraceInTheHeapTheFolderOrTheOutput) {
  // The right password of the corpus files and a wrong one through the
  // failure road. The needles are the passwords' tails, as the host gives
  // them (UTF-8) and as the ciphers take them (UTF-16LE): a freed block's
  // first 16 bytes are the allocator's own, so the tail is what would stay.
  // They live on the stack and in constant data, never in a heap.
  static const char kRight[] = "Password1234_";
  static const char kWrong[] = "Qz7#Wrong-Secret!9";
  static const char kRightTail8[] = "word1234_";
  static const char kRightTail16[] = {'1', 0, '2', 0, '3', 0, '4', 0, '_', 0};
  static const char kWrongTail8[] = "Wrong-Secret!9";
  static const char kWrongTail16[] = {'S', 0, 'e', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0, '!', 0, '9', 0};
  const char* const needles[] = {kRightTail8, kRightTail16, kWrongTail8, kWrongTail16};
  const size_t lengths[] = {sizeof kRightTail8 - 1, sizeof kRightTail16, sizeof kWrongTail8 - 1,
                            sizeof kWrongTail16};
  auto holdsAny = [&](const uint8_t* data, size_t size) {
    for (size_t i = 0; i < 4; ++i) {
      const uint8_t* n = reinterpret_cast<const uint8_t*>(needles[i]);
      if (size >= lengths[i] && std::search(data, data + size, n, n + lengths[i]) != data + size)
        return true;
    }
    return false;
  };
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (const char* file : {"msoffcrypto-example_password.docx",
                           "msoffcrypto-ecma376standard_password.docx"}) {
    SCOPED_TRACE(file);
    bool opened = true;
    EXPECT_EQ(openCorpus(file, kWrong, &opened), -22);
    EXPECT_FALSE(opened);
    opened = false;
    EXPECT_EQ(openCorpus(file, kRight, &opened), 1);
    EXPECT_TRUE(opened);
    // While the package is open its temporary file holds the decrypted
    // package, never the password, nor does its name.
    for (const std::string& name : tempFiles()) {
      const std::string bytes = KrReadFile(m_dir.path() + "/" + name);
      EXPECT_FALSE(holdsAny(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << name;
      EXPECT_FALSE(holdsAny(reinterpret_cast<const uint8_t*>(name.data()), name.size())) << name;
    }
    m_package->close();
    KrDestroyDecryptContext();
  }
  const std::string output =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_TRUE(tempFiles().empty());
  EXPECT_FALSE(holdsAny(reinterpret_cast<const uint8_t*>(output.data()), output.size()))
      << "a password reached the output";
  const auto regions = HeapRegions();
  ASSERT_FALSE(regions.empty());
  for (const auto& region : regions) {
    const std::string bytes = RawBytes(region.first, region.second);
    ASSERT_EQ(bytes.size(), region.second);
    EXPECT_FALSE(holdsAny(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << "a password left in the engine heap";
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers bring allocators of their own; the C library's heap is
  // the plain build's.
  bool found = false;
  if (ScanLibcHeap(needles, lengths, 4, &found)) {
    EXPECT_FALSE(found) << "a password left in the C library's heap";
  }
#endif
}

TEST_F(KrOffCryptTest, DefaultPasswordIsASetting) {
  KrOffCryptSetDefaultPassword("something else");
  bool opened = true;
  EXPECT_EQ(openCorpus("poi-protect.xlsx", nullptr, &opened), -5);
  EXPECT_FALSE(opened);
  KrOffCryptSetDefaultPassword("VelvetSweatshop");
  EXPECT_EQ(openCorpus("poi-protect.xlsx", nullptr, &opened), 1);
  EXPECT_TRUE(opened);
}

TEST_F(KrOffCryptTest, MissingStreamsLeaveTheErrorWordAlone) {
  std::vector<cfb::Entry> entries = cfb::Flat({{u"EncryptionInfo", std::string(64, '\0')}});
  bool opened = true;
  EXPECT_EQ(open(cfb::Build(entries).bytes, nullptr, &opened), 1);
  EXPECT_FALSE(opened);
}

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A standard EncryptionInfo with the given algorithm, key size and header size.
std::string StandardInfo(uint32_t algId, uint32_t keySize, uint32_t headerSize = 32) {
  std::string s = Le32(0x00020003) + Le32(0x24) + Le32(headerSize);
  s += Le32(0x24) + Le32(0) + Le32(algId) + Le32(0x8004) + Le32(keySize) + Le32(0x18) + Le32(0) +
       Le32(0);
  s += Le32(16) + std::string(32, 'v') + Le32(20) + std::string(32, 'h');
  return s;
}

std::string AgileInfo(const std::string& keyData, const std::string& encryptedKey) {
  const std::string salt = "AAAAAAAAAAAAAAAAAAAAAA==";  // 16 bytes
  const std::string block = "AAAAAAAAAAAAAAAAAAAAAA==";
  return Le32(0x00040004) + Le32(0x40) +
         "<?xml version=\"1.0\"?><encryption "
         "xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
         "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
         "<keyData saltSize=\"16\" blockSize=\"16\" cipherAlgorithm=\"AES\" "
         "cipherChaining=\"ChainingModeCBC\" "
         "saltValue=\"" +
         salt + "\" " + keyData +
         "/><keyEncryptors><keyEncryptor uri=\"u\"><p:encryptedKey saltSize=\"16\" "
         "blockSize=\"16\" "
         "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" saltValue=\"" +
         salt + "\" encryptedVerifierHashInput=\"" + block + "\" encryptedVerifierHashValue=\"" +
         std::string(43, 'A') + "=" + "\" encryptedKeyValue=\"" + block + "\" " + encryptedKey +
         "/></keyEncryptor></keyEncryptors></encryption>";
}

TEST_F(KrOffCryptTest, HostileOrUnsupportedEncryptionInfoIsRefusedBeforeAnyPassword) {
  const std::string sha1 = "keyBits=\"128\" hashSize=\"20\" hashAlgorithm=\"SHA1\"";
  const std::string sha1Spin = sha1 + " spinCount=\"100000\"";
  struct Case {
    const char* what;
    std::string info;
  } cases[] = {
      {"truncated version", "\x04\x00"},
      {"truncated standard header", StandardInfo(0x660E, 128).substr(0, 40)},
      {"standard AES-256", StandardInfo(0x6610, 256)},
      {"standard AES-128 with a 256-bit key", StandardInfo(0x660E, 256)},
      {"standard header past the stream", StandardInfo(0x660E, 128, 0x7FFFFFF0)},
      {"standard header below its fields", StandardInfo(0x660E, 128, 8)},
      {"agile, not XML", Le32(0x00040004) + Le32(0x40) + "<encryption><keyData"},
      {"agile, no key encryptor",
       Le32(0x00040004) + Le32(0x40) + "<encryption><keyData/></encryption>"},
      {"agile SHA-384",
       AgileInfo(sha1, "keyBits=\"128\" hashSize=\"48\" hashAlgorithm=\"SHA384\" spinCount=\"1\"")},
      {"agile hashSize 0",
       AgileInfo(sha1, "keyBits=\"128\" hashSize=\"0\" hashAlgorithm=\"SHA1\" spinCount=\"1\"")},
      {"agile keyBits 64",
       AgileInfo(sha1, "keyBits=\"64\" hashSize=\"20\" hashAlgorithm=\"SHA1\" spinCount=\"1\"")},
      {"agile hostile spin count",
       AgileInfo(
           sha1,
           "keyBits=\"128\" hashSize=\"20\" hashAlgorithm=\"SHA1\" spinCount=\"2000000000\"")},
      {"agile RC4",
       AgileInfo("keyBits=\"128\" hashSize=\"20\" hashAlgorithm=\"SHA1\" cipherAlgorithm=\"RC4\"",
                 sha1Spin)},
      {"agile text too long for its field",
       AgileInfo(sha1, sha1Spin + " encryptedKeyValue=\"" + std::string(4000, 'A') + "\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<cfb::Entry> entries =
        cfb::Flat({{u"EncryptionInfo", c.info},
                   {u"EncryptedPackage", Le32(16) + Le32(0) + std::string(16, 'x')}});
    bool opened = true;
    EXPECT_EQ(open(cfb::Build(entries).bytes, "password", &opened), -25);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(KrOffCryptTest, AgileDescriptorIsReadForTheRightPasswordOnly) {
  // The same descriptor reads as supported; the password check then fails
  // on the verifier, not on the parameters.
  const std::string sha1 = "keyBits=\"128\" hashSize=\"20\" hashAlgorithm=\"SHA1\"";
  std::vector<cfb::Entry> entries =
      cfb::Flat({{u"EncryptionInfo", AgileInfo(sha1, sha1 + " spinCount=\"10\"")},
                 {u"EncryptedPackage", Le32(16) + Le32(0) + std::string(16, 'x')}});
  bool opened = true;
  EXPECT_EQ(open(cfb::Build(entries).bytes, "password", &opened), -22);
  EXPECT_FALSE(opened);
}

TEST_F(KrOffCryptTest, PackageSizePastTheStreamIsCorrupt) {
  std::string bytes = KrReadFile(KrCorpusDir() + "/encrypted/msoffcrypto-example_password.docx");
  ASSERT_FALSE(bytes.empty());
  uint32_t at = 0;
  {
    KrStorage* storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
    KrStream* stream = storage->openStream("EncryptedPackage");
    ASSERT_NE(stream, nullptr);
    at = stream->fileOffset(0);
    delete storage;
  }
  const std::string huge = Le32(0x7FFFFFFF);
  bytes.replace(at, 4, huge);
  bool opened = true;
  EXPECT_EQ(open(bytes, "Password1234_", &opened), -4);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(KrOffCryptTest, UnsupportedCorpusFilesAnswerUnsupportedOrPasswordNeeded) {
  // SHA-512 / AES-256 agile: the parameters are supported; without its
  // password the answer is "password required", not "unsupported".
  bool opened = true;
  const int32_t code = openCorpus("poi-protected_sha512.xlsx", nullptr, &opened);
  EXPECT_TRUE(code == 1 || code == -5) << code;
  EXPECT_EQ(opened, code == 1);
}

}  // namespace
