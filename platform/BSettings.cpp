#include "platform/BSettings.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/BCodePage.h"
#include "platform/BSettings_p.h"

char g_BufClipboardPath[kBClipboardCapacity];

namespace {

constexpr char kBookmarkFileName[] = "keloinfo.dat";
constexpr char kAndroidFontPath[] = "/system/fonts/DroidSansFallback.ttf";

// A path buffer whose default is worked out at its first read, so that a
// host that sets it first never makes the default folder.
struct PathSetting {
  char buffer[kBPathCapacity];
  std::atomic<bool> ready{false};
};

PathSetting g_tempPath;
PathSetting g_bookmarkPath;
PathSetting g_fontPath;
std::mutex g_pathMutex;  // guards the lazy defaults and the setters against each other
// The private folder both folder defaults share, made once (under g_pathMutex).
std::string g_privateFolder;
bool g_privateFolderMade = false;

std::atomic<uint32_t> g_heapMiB{kBDefaultHeapMiB};
std::atomic<uint32_t> g_locale{kBDefaultLocale};
char g_codePage[kBCodePageCapacity] = "windows-949";

// Copies at most capacity - 1 bytes and terminates.
void copyCut(char* dest, size_t capacity, const char* src) {
  size_t n = std::min(std::strlen(src), capacity - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

#ifndef __ANDROID__
// The folder is ours to use only when it is a real directory (not a link),
// owned by us and writable by nobody else.
bool isPrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// "<tmp>/taveloffice-<uid>/", made with 0700; when that name is taken by a
// folder we cannot trust, a fresh unique one. Empty when nothing can be made.
std::string makePrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR too long to leave room for our names is ignored.
  std::string base = (tmp && tmp[0] == '/' && std::strlen(tmp) < 900) ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  std::string folder = base + "/taveloffice-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) == 0) {
    ::chmod(folder.c_str(), 0700);  // whatever the umask took away from the owner
    if (isPrivateFolder(folder)) return folder + "/";
  } else if (errno == EEXIST && isPrivateFolder(folder)) {
    return folder + "/";
  }
  std::string pattern = folder + "-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) return pattern + "/";
  return std::string();
}

const char* debianFontPath() {
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
      "/usr/share/fonts/truetype/droid/DroidSansFallback.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  for (const char* candidate : kCandidates) {
    if (::access(candidate, R_OK) == 0) return candidate;
  }
  return kAndroidFontPath;
}
#endif

// Fills every path buffer that no one has set yet. Called under g_pathMutex.
void resolveDefaultsLocked(PathSetting& wanted) {
  if (wanted.ready.load(std::memory_order_relaxed)) return;
#ifdef __ANDROID__
  if (&wanted == &g_tempPath)
    copyCut(wanted.buffer, kBPathCapacity, "/mnt/sdcard/taveloffice_temp/");
  if (&wanted == &g_bookmarkPath)
    copyCut(wanted.buffer, kBPathCapacity, "/data/data/com.corvane.taveloffice/keloinfo.dat");
  if (&wanted == &g_fontPath) copyCut(wanted.buffer, kBPathCapacity, kAndroidFontPath);
#else
  if (&wanted == &g_fontPath) {
    copyCut(wanted.buffer, kBPathCapacity, debianFontPath());
  } else {
    if (!g_privateFolderMade) {
      g_privateFolder = makePrivateFolder();
      g_privateFolderMade = true;
    }
    std::string folder = g_privateFolder;
    if (&wanted == &g_bookmarkPath && !folder.empty()) folder += kBookmarkFileName;
    copyCut(wanted.buffer, kBPathCapacity, folder.c_str());
  }
#endif
  wanted.ready.store(true, std::memory_order_release);
}

char* resolved(PathSetting& setting) {
  if (!setting.ready.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    resolveDefaultsLocked(setting);
  }
  return setting.buffer;
}

void setPath(PathSetting& setting, const char* utf8, const char* suffix) {
  if (utf8 == nullptr || *utf8 == '\0') return;
  std::lock_guard<std::mutex> lock(g_pathMutex);
  copyCut(setting.buffer, kBPathCapacity, utf8);
  if (suffix) {
    size_t used = std::strlen(setting.buffer);
    copyCut(setting.buffer + used, kBPathCapacity - used, suffix);
  }
  setting.ready.store(true, std::memory_order_release);
}

// Locale code (1 to 50) -> Windows code page.
constexpr uint16_t kLocaleCodePages[50] = {
    51949, 1251, 1250, 1250, 1252, 1252, 1252, 1252, 1252, 1253,  // 1-10
    1250,  1252, 1252, 1251, 1252, 1250, 1252, 1250, 1250, 1250,  // 11-20
    1250,  1252, 1252, 1254, 1251, 1256, 1255, 936,  950,  950,   // 21-30
    1252,  1252, 1252, 949,  1252, 949,  949,  949,  1252, 1252,  // 31-40
    1252,  1252, 1251, 932,  1251, 1257, 1257, 1257, 1258, 1255,  // 41-50
};

}  // namespace

char* BCurrentCodePageBuffer() { return g_codePage; }

void impNativeSetTempPathUtf8(const char* utf8) { setPath(g_tempPath, utf8, nullptr); }

void impNativeSetBookMarkPathUtf8(const char* utf8) {
  setPath(g_bookmarkPath, utf8, kBookmarkFileName);
}

void impNativeSetHeapSize(uint32_t mebibytes) {
  g_heapMiB.store(mebibytes, std::memory_order_relaxed);
}

void impNativeSetLocale(uint32_t locale) {
  if (g_locale.load(std::memory_order_relaxed) == locale) return;
  g_locale.store(locale, std::memory_order_relaxed);
  int32_t codePage = (locale >= 1 && locale <= 50) ? kLocaleCodePages[locale - 1] : 949;
  copyCut(g_codePage, kBCodePageCapacity, BCodePageName(codePage));
}

char* impNativeGetFontPathBuffer(void) { return resolved(g_fontPath); }

char* impNativeGetBookmarkPathBuffer(void) { return resolved(g_bookmarkPath); }

const char* BGetTempPath(void) { return resolved(g_tempPath); }

const char* BGetBookmarkPath(void) { return resolved(g_bookmarkPath); }

const char* BGetFontFilePath(void) { return resolved(g_fontPath); }

// No further font files, PDF fonts, blank image, built-in font data or
// placeholder picture are configured on this platform.
const char* BGetFontFilePath2(void) { return nullptr; }

const char* BGetFontFilePath3(void) { return nullptr; }

const char* BGetPDFFontFilePath(void) { return nullptr; }

const char* BGetBlankImagePath(void) { return nullptr; }

const void* BGetFontDataAddress(void) { return nullptr; }

uint32_t BGetFontDataSize(void) { return 0; }

void BGet_ImagePlaceHolder_DefaultImage(void) {}

const char* BGetClipboardDirectory(void) { return g_BufClipboardPath; }

uint32_t BGetAvailableMemSize(void) {
  // Budgets of 4,096 MiB and more would wrap to a small or zero limit.
  uint64_t bytes = uint64_t{g_heapMiB.load(std::memory_order_relaxed)} * 1048576u;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

int32_t BGetNumOfAvailableCores(void) {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<int32_t>(cores) : 1;
}

uint32_t BGetLocale(void) { return g_locale.load(std::memory_order_relaxed); }

// The host gives no document password through this service, and no stack
// address.
const char* BGetDocPassword(void) { return nullptr; }

uintptr_t BGetStackAddress(void) { return 0; }

void BResetSettings() {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_privateFolder.clear();
  g_privateFolderMade = false;
  for (PathSetting* setting : {&g_tempPath, &g_bookmarkPath, &g_fontPath}) {
    setting->buffer[0] = '\0';
    setting->ready.store(false, std::memory_order_release);
  }
  g_heapMiB.store(kBDefaultHeapMiB, std::memory_order_relaxed);
  g_locale.store(kBDefaultLocale, std::memory_order_relaxed);
  copyCut(g_codePage, kBCodePageCapacity, "windows-949");
  g_BufClipboardPath[0] = '\0';
}
