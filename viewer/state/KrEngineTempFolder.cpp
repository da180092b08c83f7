#include "viewer/state/KrEngineTempFolder.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "platform/BSettings.h"

namespace {

std::atomic<unsigned> g_folderSerial{0};

int RemoveEntry(const char* path, const struct stat*, int kind, struct FTW*) {
  // Depth-first and physical: a link is removed itself, its target is left alone.
  if (kind == FTW_DP) {
    ::rmdir(path);
  } else {
    ::unlink(path);
  }
  return 0;
}

}  // namespace

const char* KrEngineTempFolder() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return nullptr;
  if (ctx->m_bTempFolderCreated) return ctx->m_szEngineTempFolder;
  const char* base = BGetTempPath();
  if (!base || !*base) return nullptr;
  char path[kKrPathSize];
  const size_t len = std::strlen(base);
  const char* sep = base[len - 1] == '/' || base[len - 1] == '\\' ? "" : "/";
  const int n = std::snprintf(path, sizeof path, "%s%skrengine-%ld-%u/", base, sep,
                              static_cast<long>(::getpid()), ++g_folderSerial);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
  for (char* p = path; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
  if (::mkdir(path, 0700) != 0) return nullptr;
  std::memcpy(ctx->m_szEngineTempFolder, path, static_cast<size_t>(n) + 1);
  ctx->m_bTempFolderCreated = 1;
  return ctx->m_szEngineTempFolder;
}

void KrCleanEngineTempFolder() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !ctx->m_bTempFolderCreated) return;
  ::nftw(ctx->m_szEngineTempFolder, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  ctx->m_bTempFolderCreated = 0;
  ctx->m_szEngineTempFolder[0] = '\0';
}
