// Package decryption and ZIP writing against the library work under them:
//   - agile decryption of a 50 MB package (AES-256-CBC, SHA-512, 4,096-byte
//     segments) against libcrypto's AES-256-CBC over the same bytes;
//   - key derivation with spinCount 100,000 (a password check) against a
//     bare loop of 100,000 SHA-512 digests of the same shape;
//   - ZIP writing of 100 MB (the writer's deflate stage, level 8) against
//     zlib's own deflate at level 8 over the same data.
// The encrypted package is made here with libcrypto the way producers make
// it, for a password of our own; rates are MB/s of the package or data.
//
//   bench_decrypt_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "storage/KrStream.h"
#include "storage/OffCryptAgile.h"
#include "storage/ZipArchive.h"
#include "storage/ZipWriter.h"

namespace {

constexpr size_t kPackageBytes = 50u << 20;
constexpr size_t kZipBytes = 100u << 20;
// Used for the key derivation, for the spinCount written in the descriptor and for the bare digest
// loop. The first two must agree or the password won't verify.
constexpr uint32_t kSpinCount = 100000;
// Stored as UTF-16 with a terminator: 15 units, 30 bytes. Users must leave the terminator out, by
// sizeof - 2 = 28 for bytes and sizeof / 2 - 1 = 14 for characters.
const char16_t kPassword[] = u"bench-password";

// Digests a followed by b as one message and returns 64 bytes. With a length of 0, b isn't read
// and may be null.
std::vector<uint8_t> Sha512(const std::vector<uint8_t>& a, const uint8_t* b, size_t bLength) {
  std::vector<uint8_t> out(64);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned int n = 0;
  EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr);
  EVP_DigestUpdate(ctx, a.data(), a.size());
  if (bLength != 0) EVP_DigestUpdate(ctx, b, bLength);
  EVP_DigestFinal_ex(ctx, out.data(), &n);
  EVP_MD_CTX_free(ctx);
  return out;
}

// Encrypts whole blocks only, so the length must be a multiple of 16 and the output is as long as
// the input. Only the first 16 bytes of iv are used, which lets callers pass a longer hash.
std::vector<uint8_t> Aes256Cbc(const uint8_t* key, const uint8_t* iv, const uint8_t* data,
                               size_t length) {
  std::vector<uint8_t> out(length);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
  // With padding on, the cipher would expect a final call that adds a block; with it off, the
  // single update gives the full result.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &n, data, static_cast<int>(length));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  // Four characters for every started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes. For 16 bytes that is 4 * 6 + 1 = 25, cut back to 24 below.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Salts and keys are new in every run, so the encrypted bytes differ between runs while their
// amount stays the same.
std::vector<uint8_t> Random(size_t n) {
  std::vector<uint8_t> out(n);
  RAND_bytes(out.data(), static_cast<int>(n));
  return out;
}

// The key for one purpose: the spun password hash with the block key,
// cut to 32 bytes.
std::vector<uint8_t> DerivedKey(const std::vector<uint8_t>& spun, const uint8_t* blockKey) {
  // The block key is 8 bytes long. The digest has 64 bytes, and AES-256 takes the first 32.
  std::vector<uint8_t> key = Sha512(spun, blockKey, 8);
  key.resize(32);
  return key;
}

// Hashes the salt and the password, then repeats the digest kSpinCount times, each over the round
// number followed by the previous hash. This is the work that makes a password check slow.
std::vector<uint8_t> SpunHash(const std::vector<uint8_t>& salt) {
  std::vector<uint8_t> h =
      Sha512(salt, reinterpret_cast<const uint8_t*>(kPassword), sizeof kPassword - 2);
  for (uint32_t i = 0; i < kSpinCount; ++i) {
    // The round number is written low byte first whatever the machine's byte order: round 300
    // becomes 44, 1, 0, 0.
    const uint8_t iterator[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                 static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 24)};
    // The old hash is still intact while it is being read, because Sha512 returns a new vector
    // that replaces h only afterwards.
    h = Sha512(std::vector<uint8_t>(iterator, iterator + 4), h.data(), h.size());
  }
  return h;
}

// An agile-encrypted package: the EncryptionInfo stream and the
// EncryptedPackage stream over `plain`.
struct AgilePackage {
  std::vector<uint8_t> info;
  std::vector<uint8_t> package;
};

// Builds both streams for the benchmark password. The package is encrypted with a random key, and
// the password only protects that key, so opening it means deriving keys from the password,
// checking the verifier and then decrypting the package key.
AgilePackage MakeAgile(const std::vector<uint8_t>& plain) {
  // One block key for each encrypted field, so a single spun hash gives three different AES keys
  // and the costly loop runs once.
  static const uint8_t kVerifierInput[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
  static const uint8_t kVerifierValue[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
  static const uint8_t kKeyValue[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
  // The two salts have separate jobs: keySalt goes into the segment IVs, passwordSalt into the
  // password hash and, as the IV, into the three encrypted fields.
  const std::vector<uint8_t> keySalt = Random(16), passwordSalt = Random(16);
  const std::vector<uint8_t> packageKey = Random(32), verifier = Random(16);
  const std::vector<uint8_t> spun = SpunHash(passwordSalt);
  // The hash is taken over the plain verifier. A reader decrypts both fields and accepts the
  // password if the hash of one equals the other.
  const std::vector<uint8_t> verifierHash = Sha512(verifier, nullptr, 0);
  const auto input = Aes256Cbc(DerivedKey(spun, kVerifierInput).data(), passwordSalt.data(),
                               verifier.data(), verifier.size());
  const auto value = Aes256Cbc(DerivedKey(spun, kVerifierValue).data(), passwordSalt.data(),
                               verifierHash.data(), verifierHash.size());
  // The three fields are 16, 64 and 32 bytes long, all whole AES blocks, so none needs padding.
  const auto key = Aes256Cbc(DerivedKey(spun, kKeyValue).data(), passwordSalt.data(),
                             packageKey.data(), packageKey.size());
  // Used for both keyData and encryptedKey. The sizes must match what is really used above:
  // 16-byte salts, 32-byte keys and 64-byte hashes.
  const std::string attributes =
      "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
      "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" ";
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<keyData " + attributes + "saltValue=\"" + Base64(keySalt) + "\"/>"
      "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<p:encryptedKey spinCount=\"" + std::to_string(kSpinCount) + "\" " + attributes +
      "saltValue=\"" + Base64(passwordSalt) + "\" encryptedVerifierHashInput=\"" + Base64(input) +
      "\" encryptedVerifierHashValue=\"" + Base64(value) + "\" encryptedKeyValue=\"" +
      Base64(key) + "\"/></keyEncryptor></keyEncryptors></encryption>";
  AgilePackage out;
  // Version 4.4, flags 0x40, then the descriptor.
  out.info = {4, 0, 4, 0, 0x40, 0, 0, 0};
  for (char c : xml) out.info.push_back(static_cast<uint8_t>(c));
  const uint64_t size = plain.size();
  // The package starts with the plain size in 8 bytes, low byte first, because the padding below
  // hides the true length. For 50 MiB, 0x03200000, the bytes are 00 00 20 03 and four zeros.
  for (int i = 0; i < 8; ++i) out.package.push_back(static_cast<uint8_t>(size >> (8 * i)));
  std::vector<uint8_t> padded = plain;
  // Rounds up to a whole AES block: 17 bytes would become 32, while 50 MiB is a multiple already
  // and stays as it is.
  padded.resize((plain.size() + 15) / 16 * 16, 0);
  // Chaining starts afresh every 4,096 bytes, so each segment can be decrypted without the one
  // before it. The 50 MiB package has 12,800 segments.
  for (size_t at = 0, index = 0; at < padded.size(); at += 4096, ++index) {
    const uint8_t number[4] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8),
                               static_cast<uint8_t>(index >> 16),
                               static_cast<uint8_t>(index >> 24)};
    // The IV depends on the segment number, so equal segments encrypt differently. Only the first
    // 16 of its 64 bytes are used.
    const std::vector<uint8_t> iv = Sha512(keySalt, number, 4);
    // The last segment may be shorter, but it is still whole blocks thanks to the padding above.
    const size_t n = padded.size() - at < 4096 ? padded.size() - at : 4096;
    const auto segment = Aes256Cbc(packageKey.data(), iv.data(), padded.data() + at, n);
    out.package.insert(out.package.end(), segment.begin(), segment.end());
  }
  return out;
}

// Text-like data (words from a small vocabulary) that deflate shrinks as it
// shrinks documents.
std::vector<uint8_t> Text(size_t n) {
  static const char* kWords[] = {"the ", "table ", "<w:r>", "<w:t>", "cell ", "value ",
                                 "=\"1\" ", "paragraph ", "</w:t>", "style ", "42 ", "\n"};
  std::vector<uint8_t> out;
  out.reserve(n);
  // The fixed seed gives the same words each time, so the 50 MiB package text is the beginning of
  // the 100 MiB ZIP data.
  uint32_t seed = 12345;
  while (out.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const char* w = kWords[(seed >> 16) % 12];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  // The last word may run past n; this cuts it off.
  out.resize(n);
  return out;
}

// Copies the bytes into a new stream that the caller must delete. A short write gives null, so
// callers test the result before use.
KrStream* MemoryStream(const char* name, const std::vector<uint8_t>& bytes) {
  KrStream* s = new KrStream(name, static_cast<uint32_t>(bytes.size()));
  if (s == nullptr) return nullptr;
  if (s->write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
    delete s;
    return nullptr;
  }
  // Writing leaves the position at the end; without this a reader would start there and find
  // nothing.
  s->seek(0);
  return s;
}

const AgilePackage& Package() {
  // Made on the first call, which includes one full password derivation, so callers fetch it
  // before their timed loops. All later calls share the same package.
  static const AgilePackage* package = new AgilePackage(MakeAgile(Text(kPackageBytes)));
  return *package;
}

void BM_AgileDecryptPackage(benchmark::State& state) {
  // Declared first so that it outlives everything below it: the streams are deleted by hand at the
  // end, and agile is destroyed before the heap.
  KrBenchHeap heap(int64_t{512} << 20);
  const AgilePackage& p = Package();
  KrStream* info = MemoryStream("EncryptionInfo", p.info);
  KrStream* package = MemoryStream("EncryptedPackage", p.package);
  OffCryptAgile agile;
  // Decrypted output is discarded by the system, so disk speed doesn't enter the figure.
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // The order matters: the streams are tested before use, the descriptor is read before the
  // password is checked, and the password is checked before the loop decrypts. The first failure
  // skips the rest.
  if (info == nullptr || package == nullptr || sink < 0 || !agile.readEncryptionInfo(info) ||
      !agile.verifyPassword(reinterpret_cast<const uint16_t*>(kPassword),
                            sizeof kPassword / 2 - 1)) {
    state.SkipWithError("the package could not be prepared or verified");
  } else {
    for (auto _ : state) {
      if (!agile.decryptPackage(sink, package)) {
        state.SkipWithError("decryption failed");
        break;
      }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(p.package.size()));
  }
  // Reached on success and on failure alike, so whichever of the sink and streams were created are
  // released.
  if (sink >= 0) ::close(sink);
  delete info;
  delete package;
}
BENCHMARK(BM_AgileDecryptPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: one AES-256-CBC decryption over the same bytes, no segments.
void BM_Aes256CbcSameBytes(benchmark::State& state) {
  const AgilePackage& p = Package();
  std::vector<uint8_t> out(p.package.size());
  // An arbitrary key and IV, not the package's own, so the output is meaningless; the time AES
  // takes doesn't depend on them.
  const std::vector<uint8_t> key(32, 7), iv(16, 9);
  // Leaves out the 8-byte size and rounds down to whole blocks: 52,428,808 bytes become
  // 52,428,800.
  const size_t length = (p.package.size() - 8) / 16 * 16;
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, out.data(), &n, p.package.data() + 8, static_cast<int>(length));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the full package, including the 8 bytes not decrypted, so the rate has the same base as
  // the agile benchmark.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(p.package.size()));
}
BENCHMARK(BM_Aes256CbcSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AgileKeyDerivation(benchmark::State& state) {
  KrBenchHeap heap(int64_t{512} << 20);
  const AgilePackage& p = Package();
  KrStream* info = MemoryStream("EncryptionInfo", p.info);
  OffCryptAgile agile;
  // Only the descriptor is needed here, and it is read once before the loop, so the timing covers
  // password checks alone.
  if (info == nullptr || !agile.readEncryptionInfo(info)) {
    state.SkipWithError("the descriptor did not read");
  } else {
    for (auto _ : state) {
      if (!agile.verifyPassword(reinterpret_cast<const uint16_t*>(kPassword),
                                sizeof kPassword / 2 - 1)) {
        state.SkipWithError("the password did not verify");
        break;
      }
    }
  }
  delete info;
}
BENCHMARK(BM_AgileKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: 100,000 SHA-512 digests of a 4-byte counter and a 64-byte hash.
void BM_Sha512Loop(benchmark::State& state) {
  // Four bytes of counter followed by the 64-byte hash, the same message size as one round of the
  // key derivation.
  uint8_t h[68] = {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kSpinCount; ++i) {
      std::memcpy(h, &i, 4);
      unsigned int n = 0;
      EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr);
      EVP_DigestUpdate(ctx, h, 68);
      // The digest overwrites the hash part of its own input, so each round depends on the one
      // before and none can be skipped.
      EVP_DigestFinal_ex(ctx, h + 4, &n);
    }
    benchmark::DoNotOptimize(h);
  }
  EVP_MD_CTX_free(ctx);
}
BENCHMARK(BM_Sha512Loop)->Unit(benchmark::kMillisecond)->Iterations(5);

const std::vector<uint8_t>& ZipData() {
  static const std::vector<uint8_t>* data = new std::vector<uint8_t>(Text(kZipBytes));
  return *data;
}

void BM_ZipWrite(benchmark::State& state) {
  KrBenchHeap heap(int64_t{512} << 20);
  const std::vector<uint8_t>& data = ZipData();
  // The process id in the name keeps two runs at the same time from writing the same file.
  const std::string path = "/tmp/kr-bench-zip-" + std::to_string(getpid()) + ".zip";
  for (auto _ : state) {
    ZipArchive* zip = ZipCreate(path.c_str(), nullptr);
    // Create, add and close all have to succeed, and close is timed too. Both ZipAddFile and
    // ZipClose report success as 0.
    if (zip == nullptr ||
        ZipAddFile(zip, "word/document.xml", data.data(), static_cast<uint32_t>(data.size()),
                   nullptr) != 0 ||
        ZipClose(zip) != 0) {
      state.SkipWithError("the archive was not written");
      break;
    }
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ZipWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: zlib's raw deflate at level 8 over the same data, in memory.
void BM_ZlibDeflateLevel8(benchmark::State& state) {
  const std::vector<uint8_t>& data = ZipData();
  // Room for the worst case, so that one deflate call can finish even if the data doesn't shrink.
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
  for (auto _ : state) {
    z_stream z{};
    // Window bits of -15 give raw deflate, the form stored in ZIP entries, without zlib's header
    // and checksum.
    deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The whole input and enough output space are in place, so a single call with Z_FINISH
    // completes the stream.
    deflate(&z, Z_FINISH);
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ZlibDeflateLevel8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
