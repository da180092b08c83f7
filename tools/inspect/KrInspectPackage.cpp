// Developer commands over the OOXML package:
//
//   package FILE [--password | --password-fd N]
//                       lists the entries with their content types, then the
//                       package relationships and each part's relationships;
//                       an encrypted package (a compound file) is decrypted
//                       first, with the default password or the one read from
//                       the terminal (no echo), standard input or descriptor N
//   part FILE NAME [--password | --password-fd N]
//                       prints the part's bytes
//   zip-copy IN OUT [--raw]
//                       rewrites the archive IN as OUT through the ZIP writer:
//                       entries decoded and compressed again (stored names
//                       stay stored), or with --raw copied as they are
//
// The password is never echoed, printed or put on the command line. Failures
// print one line and exit with 1.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrSetErrorCode.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrOffCrypt.h"
#include "storage/KrStorage.h"
#include "storage/ZipArchive.h"
#include "storage/ZipWriter.h"
#include "tools/inspect/KrInspectEngine.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

std::string Text(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

void PrintRelationships(const char* owner, OoxmlRelationships* rels) {
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    std::printf("rel     %-24s %-6s %s -> %s%s\n", owner, Text(r->getId()).c_str(),
                Text(r->getType()).c_str(), Text(r->target().toString(false, false)).c_str(),
                r->isExternal() ? "  (external)" : "");
  }
}

// Where the password comes from: nowhere (the default password only), the
// terminal or standard input, or an open descriptor.
struct PasswordSource {
  bool wanted = false;
  int fd = -1;  // -1: the terminal when standard input is one, else standard input
};

// One line from the descriptor into `out` (without its end), echo off while
// a terminal is read. The buffer is the caller's to wipe.
bool ReadPassword(const PasswordSource& source, char* out, size_t capacity) {
  int fd = source.fd >= 0 ? source.fd : 0;
  const bool terminal = source.fd < 0 && isatty(fd) != 0;
  termios saved{};
  if (terminal) {
    std::fputs("password: ", stderr);
    std::fflush(stderr);
    tcgetattr(fd, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  size_t n = 0;
  bool ok = true;
  for (;;) {
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0 || c == '\n') break;
    if (c == '\r') continue;
    if (n + 1 >= capacity) {
      ok = false;
      break;
    }
    out[n++] = c;
  }
  out[n] = 0;
  if (terminal) {
    tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
  }
  return ok;
}

bool OpenDecrypted(OoxmlPackage* package, const char* path) {
  return package->open(KrString(path));
}

// Decrypts the compound file's "EncryptedPackage" and opens the package on
// the temporary result (removed when the decryption context goes).
bool OpenEncrypted(OoxmlPackage& package, const char* file, const PasswordSource& source) {
  std::unique_ptr<KrStorage> storage(KrStorage::openDocument(KrString(file)));
  if (storage == nullptr || storage->openStream("EncryptedPackage") == nullptr) return false;
  KrOffCrypt::setPackageOpener(OpenDecrypted);
  if (source.wanted) {
    char password[kKrPasswordCapacity * 3 + 1];
    const bool read = ReadPassword(source, password, sizeof password);
    KrDecryptContext* context = KrGetDecryptContext(0);
    const bool stored = read && context != nullptr && context->setPassword(password);
    explicit_bzero(password, sizeof password);
    if (!stored) KrInspectFail("%s: the password could not be read or is too long", file);
  }
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = 1;  // the first failure lands in the word
  if (KrOffCrypt::openEncryptedPackage(storage.get(), &package)) return true;
  const int32_t code = ctx != nullptr ? ctx->m_status.nStatus : 0;
  KrInspectFail("%s: encrypted package not opened (%d: %s)", file, static_cast<int>(code),
                code == -5    ? "a password is needed"
                : code == -22 ? "wrong password"
                : code == -25 ? "unsupported encryption"
                              : "could not be decrypted");
}

void Open(OoxmlPackage& package, const char* file, const PasswordSource& source) {
  if (package.open(KrString(file))) return;
  if (OpenEncrypted(package, file, source)) return;
  KrInspectFail("%s: not an OOXML package (no usable archive, content types or package relationships)",
                file);
}

// The archive IN written again as OUT; 0 when every entry was copied.
int ZipCopy(const char* in, const char* out, bool raw) {
  ZipArchive* reader = ZipOpenPath(in, nullptr, 0, 0);
  if (reader == nullptr) {
    KrInspectFail("%s: not a usable ZIP archive (result 0x%X)", in,
                  static_cast<unsigned>(ZipLastReaderResult()));
  }
  ZipArchive* writer = ZipCreate(out, nullptr);
  if (writer == nullptr) {
    ZipClose(reader);
    KrInspectFail("%s: cannot be created", out);
  }
  const int32_t count = ZipGetEntryCount(reader);
  int32_t copied = 0;
  std::string failure;
  for (int32_t i = 0; i < count && failure.empty(); ++i) {
    ZipEntryInfo info{};
    if (!ZipGetEntryInfo(reader, &info, i)) {
      failure = "entry " + std::to_string(i) + " has no directory record";
      break;
    }
    ZipRawInfo rawInfo{};
    std::vector<uint8_t> data;
    bool read = false;
    if (raw) {
      // The record first, then the stored bytes as they are.
      uint8_t probe = 0;
      read = ZipExtractEntry(nullptr, reader, i, &probe, 0, 1, &rawInfo) != 0;
      data.resize(rawInfo.compressedSize + 1);
      read = read && (rawInfo.compressedSize == 0 ||
                      ZipExtractEntry(nullptr, reader, i, data.data(), rawInfo.compressedSize, 1,
                                      &rawInfo) != 0);
      data.resize(rawInfo.compressedSize);
    } else {
      data.resize(static_cast<size_t>(info.uncompressedSize) + 1);
      read = info.uncompressedSize == 0 ||
             ZipExtractEntry(nullptr, reader, i, data.data(), info.uncompressedSize, 0, nullptr) != 0;
      data.resize(info.uncompressedSize);
    }
    if (!read) {
      failure = std::string(info.name) + " not read (result 0x" +
                std::to_string(ZipLastReaderResult()) + ")";
      break;
    }
    const int32_t result = ZipAddFile(writer, info.name, data.data(),
                                      static_cast<uint32_t>(data.size()), raw ? &rawInfo : nullptr);
    if (result != 0) {
      failure = std::string(info.name) + " not written (result " + std::to_string(result) + ")";
      break;
    }
    ++copied;
  }
  const int32_t closed = ZipClose(writer);
  ZipClose(reader);
  if (!failure.empty()) {
    std::remove(out);
    KrInspectFail("%s: %s", in, failure.c_str());
  }
  if (closed != 0) {
    std::remove(out);
    KrInspectFail("%s: the directory could not be written (result %d)", out, static_cast<int>(closed));
  }
  std::printf("zip-copy %s -> %s: %d entries%s\n", in, out, static_cast<int>(copied),
              raw ? " (raw)" : "");
  return 0;
}

int List(const char* file, const PasswordSource& source) {
  OoxmlPackage package;
  Open(package, file, source);
  std::printf("package %s: %d entries\n", file, package.entryCount());
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* info = package.entryInfo(i);
    std::unique_ptr<OoxmlPartName> name(OoxmlUri::normalize(KrString(info->name)));
    std::printf("part    %10u  %-60s %s\n", info->uncompressedSize, info->name,
                Text(package.contentTypes()->contentTypeOf(name.get())).c_str());
  }
  PrintRelationships("(package)", package.relationships());
  for (int32_t i = 0; i < package.entryCount(); ++i) {
    const ZipEntryInfo* info = package.entryInfo(i);
    OoxmlPartName* name = OoxmlUri::normalize(KrString(info->name));
    if (name->isRelationshipsPart()) {
      delete name;
      continue;
    }
    OoxmlPart* part = package.getOrCreatePart(name);
    if (part == nullptr || part->name() != name) delete name;
    if (part != nullptr) PrintRelationships(info->name, part->getRelationships());
  }
  return 0;
}

int Print(const char* file, const char* name, const PasswordSource& source) {
  OoxmlPackage package;
  Open(package, file, source);
  const int32_t index = package.findEntry(name);
  if (index < 0) KrInspectFail("%s: no part %s", file, name);
  if (package.entryInfo(index)->uncompressedSize > OoxmlPackage::kMaxPartSize) {
    KrInspectFail("%s: part %s is 128,000,000 bytes or more", file, name);
  }
  uint32_t size = 0;
  uint8_t* bytes = package.loadEntry(index, &size);
  if (bytes == nullptr) KrInspectFail("%s: part %s could not be read", file, name);
  std::fwrite(bytes, 1, size, stdout);
  std::fputc('\n', stdout);
  KrFree(bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KrInspectEngine engine;
  const std::string command = argc > 1 ? argv[1] : "";
  std::vector<std::string> args;
  PasswordSource source;
  bool raw = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--password") {
      source.wanted = true;
    } else if (a == "--password-fd" && i + 1 < argc) {
      char* end = nullptr;
      const long fd = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0 || fd < 0 || fd > 1024) KrInspectFail("bad descriptor %s", argv[i]);
      source.wanted = true;
      source.fd = static_cast<int>(fd);
    } else if (a == "--raw") {
      raw = true;
    } else {
      args.push_back(a);
    }
  }
  int rc = -1;
  if (command == "package" && args.size() == 1) rc = List(args[0].c_str(), source);
  if (command == "part" && args.size() == 2) rc = Print(args[0].c_str(), args[1].c_str(), source);
  if (command == "zip-copy" && args.size() == 2) rc = ZipCopy(args[0].c_str(), args[1].c_str(), raw);
  if (rc >= 0) {
    // Drops the password and removes a decrypted temporary package.
    if (KrDecryptContext* context = KrGetDecryptContext(1)) context->destroy();
    return rc;
  }
  KrInspectFail(
      "usage: package FILE [--password | --password-fd N] | part FILE NAME [--password | "
      "--password-fd N] | zip-copy IN OUT [--raw]");
}
