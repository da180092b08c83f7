#include "viewer/events/CEventMacroMgr.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KrFileSystem.h"
#include "platform/BFile.h"
#include "platform/BTime.h"
#include "platform/BTrace.h"
#include "viewer/host/KrHostMessagePosters.h"

namespace {

// Record offsets (the 32-bit target's layouts; the macro file keeps them).
constexpr size_t kPathAfterType = 2;
constexpr size_t kPathField = 1024;
// Picture insertion (type 512).
constexpr size_t kInsertFormat = 1032;
constexpr size_t kInsertWidth = 1036;
constexpr size_t kInsertHeight = 1040;
constexpr size_t kInsertSecondFlag = 2092;
constexpr size_t kInsertSecondPath = 1068;
constexpr size_t kInsertRecordSize = 2096;
// Shape properties (type 342): the fill group at 24, its picture detail at
// 196 within it.
constexpr size_t kFillKind = 24;
constexpr size_t kFillPicturePath = 24 + 196 + 8;
constexpr size_t kFillFormat = 24 + 196 + 1048;
constexpr size_t kFillWidth = 24 + 196 + 1052;
constexpr size_t kFillHeight = 24 + 196 + 1056;
constexpr size_t kShapeRecordSize = 1876;

uint32_t Get32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
uint16_t TypeOf(const std::vector<uint8_t>& r) {
  return r.size() >= 2 ? static_cast<uint16_t>(r[0] | (r[1] << 8)) : 0;
}

bool ReadAll(void* h, void* buffer, uint32_t n) {
  return n == 0 || BFread(buffer, 1, static_cast<int32_t>(n), h) == static_cast<int32_t>(n);
}
bool WriteAll(void* h, const void* buffer, uint32_t n) {
  return n == 0 || BFwrite(buffer, 1, static_cast<int32_t>(n), h) == static_cast<int32_t>(n);
}

// Bytes from the position to the end of the file; -1 when unknown.
int64_t BytesLeft(void* h) {
  const int32_t here = BFtell(h);
  if (here < 0 || BFseek(h, 0, 2) != 0) return -1;
  const int32_t end = BFtell(h);
  if (BFseek(h, here, 0) != 0 || end < here) return -1;
  return static_cast<int64_t>(end) - here;
}

int32_t BytesPerPixel(uint32_t format) {
  switch (format) {
    case 0:
    case 4:
      return 1;
    case 1:
      return 4;
    case 2:
    case 3:
      return 2;
    default:
      return 0;
  }
}

// The size of the pixel data that follows the record (0: none); false when
// the record is too short for its own layout.
bool PointerDataSize(const std::vector<uint8_t>& r, uint64_t* size) {
  *size = 0;
  const uint16_t type = TypeOf(r);
  size_t format, width, height;
  if (type == 342) {
    if (r.size() < kShapeRecordSize) return false;
    if (Get32(&r[kFillKind]) != 3 || r[kFillPicturePath] != 0) return true;
    format = kFillFormat, width = kFillWidth, height = kFillHeight;
  } else if (type == 512) {
    if (r.size() < kInsertRecordSize) return false;
    if (r[kPathAfterType] != 0) return true;
    format = kInsertFormat, width = kInsertWidth, height = kInsertHeight;
  } else {
    return true;
  }
  const int32_t bpp = BytesPerPixel(Get32(&r[format]));
  *size = static_cast<uint64_t>(Get32(&r[width])) * Get32(&r[height]) * static_cast<uint64_t>(bpp);
  return true;
}

// Folder of a path: the part before its last slash or backslash with the
// separator ("" when there is none).
std::string FolderOf(const char* path) {
  const std::string p(path);
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}
std::string NameOf(const char* path) {
  const std::string p(path);
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

bool Exists(const std::string& path) { return BFileExist(path.c_str()) != 0; }

// A free name for `name` in `folder`: the name itself, else "(k)" before its
// extension.
std::string FreeName(const std::string& folder, const std::string& name) {
  if (!Exists(folder + name)) return folder + name;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int k = 1; k < 10000; ++k) {
    const std::string candidate = folder + stem + "(" + std::to_string(k) + ")" + ext;
    if (!Exists(candidate)) return candidate;
  }
  return std::string();
}

bool CopyFile(const std::string& from, const std::string& to) {
  void* in = BFopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  void* out = BFopen(to.c_str(), "wb");
  if (out == nullptr) {
    BFclose(in);
    return false;
  }
  uint8_t chunk[4096];
  bool ok = true;
  for (;;) {
    const int32_t n = BFread(chunk, 1, sizeof chunk, in);
    if (n <= 0) break;
    if (!WriteAll(out, chunk, static_cast<uint32_t>(n))) {
      ok = false;
      break;
    }
  }
  BFclose(in);
  BFclose(out);
  if (!ok) BRemove(to.c_str());
  return ok;
}

// Rewrites the path field at `offset` of the record to the bind folder plus
// the file's name, copying the file there first unless it is an output
// path. False when the new path does not fit.
bool Rebind(std::vector<uint8_t>* r, size_t offset, const std::string& folder, bool copy) {
  if (r->size() < offset + kPathField) return true;
  char path[kPathField + 1] = {};
  std::memcpy(path, r->data() + offset, kPathField);
  if (path[0] == 0) return true;
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..") return true;
  std::string target = folder + name;
  if (copy) {
    target = FreeName(folder, name);
    if (target.empty() || target.size() >= kPathField) return false;
    if (!CopyFile(path, target)) return true;  // a file that cannot be read stays named as it was
  }
  if (target.size() >= kPathField) return false;
  std::memset(r->data() + offset, 0, kPathField);
  std::memcpy(r->data() + offset, target.data(), target.size());
  return true;
}

}  // namespace

CEventMacroMgr& CEventMacroMgr::instance() {
  static CEventMacroMgr manager;
  return manager;
}

void CEventMacroMgr::reset() {
  closeRecording();
  closePlayback();
  m_szPlayPath[0] = m_szRecordPath[0] = m_szRecordEnvironment[0] = 0;
}

void CEventMacroMgr::closeRecording() {
  if (m_pRecord != nullptr) BFclose(m_pRecord);
  m_pRecord = nullptr;
}

void CEventMacroMgr::closePlayback() {
  if (m_pPlay != nullptr) BFclose(m_pPlay);
  m_pPlay = nullptr;
  m_current.clear();
  m_pointerData.clear();
  m_nEventCount = m_nCurrentIndex = 0;
  m_bPlaying = false;
}

int32_t CEventMacroMgr::RecordEvent_Immediate_FileOpen(const char* path, const char* environment) {
  if (path == nullptr || *path == 0) return 0;
  std::strncpy(m_szRecordPath, path, sizeof m_szRecordPath - 1);
  if (environment != nullptr) {
    std::strncpy(m_szRecordEnvironment, environment, sizeof m_szRecordEnvironment - 1);
  }
  closeRecording();
  const std::string folder = FolderOf(path);
  if (folder.size() == std::strlen(path)) return 0;  // the path ends in a separator
  if (!folder.empty()) KrMakeDir(folder.c_str());
  void* f = BFopen(path, "wb");
  if (f == nullptr) return 0;
  char block[kEnvironmentSize] = {};
  std::strncpy(block, m_szRecordEnvironment, kEnvironmentSize - 1);
  const uint8_t zero[4] = {0, 0, 0, 0};
  bool ok = WriteAll(f, block, kEnvironmentSize);
  m_nCountPosition = BFtell(f);
  ok = WriteAll(f, zero, 4) && ok;
  BFclose(f);
  if (!ok) return 0;
  m_pRecord = BFopen(path, "rb+");
  return m_pRecord != nullptr ? 1 : 0;
}

bool CEventMacroMgr::loadEvent() {
  m_current.clear();
  m_pointerData.clear();
  uint8_t head[8];
  if (!ReadAll(m_pPlay, head, 8)) return false;
  const uint32_t n = Get32(head);
  m_nCurrentValue = Get32(head + 4);
  const int64_t left = BytesLeft(m_pPlay);
  // A record shorter than its type, longer than any record, or longer than
  // the file holds is no record.
  if (n < 2 || n > kMaxRecordSize || left < 0 || static_cast<int64_t>(n) > left) return false;
  try {
    m_current.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ReadAll(m_pPlay, m_current.data(), n)) return false;
  uint64_t size = 0;
  if (!PointerDataSize(m_current, &size)) return false;
  if (size == 0) return true;
  const int64_t rest = BytesLeft(m_pPlay);
  if (size > kMaxPointerData || rest < 0 || size > static_cast<uint64_t>(rest)) {
    BFseek(m_pPlay, 0, 2);
    return false;
  }
  // The pixels stay beside the record: its 32-bit pixel field cannot hold
  // an address of this machine.
  try {
    m_pointerData.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ReadAll(m_pPlay, m_pointerData.data(), static_cast<uint32_t>(size))) {
    BFseek(m_pPlay, 0, 2);
    m_pointerData.clear();
    return false;
  }
  return true;
}

int32_t CEventMacroMgr::LoadEvent_Immediate(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  std::strncpy(m_szPlayPath, path, sizeof m_szPlayPath - 1);
  closePlayback();
  m_pPlay = BFopen(path, "rb");
  if (m_pPlay == nullptr) return 0;
  uint8_t count[4];
  bool ok = ReadAll(m_pPlay, m_szPlayEnvironment, kEnvironmentSize) && ReadAll(m_pPlay, count, 4);
  m_szPlayEnvironment[kEnvironmentSize] = 0;
  if (ok) {
    m_nEventCount = Get32(count);
    // Every event takes at least its two words and a record type.
    const int64_t left = BytesLeft(m_pPlay);
    ok = left >= 0 && static_cast<uint64_t>(m_nEventCount) * 10 <= static_cast<uint64_t>(left);
  }
  m_nCurrentIndex = 0;
  m_nLoadTime = BGetTickCount();
  if (ok && m_nEventCount != 0 && !loadEvent()) {
    BTrace("[%d] EventMacro - LoadEvent_Immediate() - _LoadMacro_Event() failed\n", __LINE__);
    ok = false;
  }
  if (!ok) {
    closePlayback();
    return 0;
  }
  m_bPlaying = true;
  m_bState = false;
  m_bHasPrevious = false;
  m_nPositions[0] = m_nPositions[1] = -1;
  return 1;
}

int32_t CEventMacroMgr::BindMacroUsingFiles(const char* path, int32_t unit) {
  if (path == nullptr || *path == 0) return 0;
  const std::string folder = FolderOf(path) + "_Bind/";
  if (folder.size() >= kPathField) return 0;
  KrRemoveDir(folder.c_str());
  KrMakeDir(folder.c_str());
  const std::string bound = folder + NameOf(path);
  if (bound == path) return 0;
  void* in = BFopen(path, "rb");
  if (in == nullptr) return 0;
  void* out = BFopen(bound.c_str(), "wb");
  if (out == nullptr) {
    BFclose(in);
    return 0;
  }
  if (unit <= 0) unit = 4096;
  uint8_t head[kEnvironmentSize + 4];
  bool ok = ReadAll(in, head, sizeof head) && WriteAll(out, head, sizeof head);
  const uint32_t count = ok ? Get32(head + kEnvironmentSize) : 0;
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint8_t words[8];
    if (!ReadAll(in, words, 8)) break;
    const uint32_t n = Get32(words);
    const int64_t left = BytesLeft(in);
    if (n < 2 || n > kMaxRecordSize || left < 0 || static_cast<int64_t>(n) > left) {
      ok = false;
      break;
    }
    std::vector<uint8_t> r(n);
    if (!ReadAll(in, r.data(), n)) {
      ok = false;
      break;
    }
    const uint16_t type = TypeOf(r);
    if (type == 2 || type == 3) {
      ok = Rebind(&r, kPathAfterType, folder, true);
    } else if (type == 262 || type == 1569) {
      ok = Rebind(&r, kPathAfterType, folder, false);
    } else if (type == 512 && r.size() >= kInsertRecordSize) {
      if (r[kPathAfterType] != 0) ok = Rebind(&r, kPathAfterType, folder, true);
      if (ok && r[kInsertSecondFlag] != 0) ok = Rebind(&r, kInsertSecondPath, folder, true);
    }
    uint64_t size = 0;
    if (ok) ok = PointerDataSize(r, &size);
    const int64_t rest = BytesLeft(in);
    if (ok) ok = size <= kMaxPointerData && rest >= 0 && size <= static_cast<uint64_t>(rest);
    Put32(words, static_cast<uint32_t>(r.size()));
    if (ok)
      ok = WriteAll(out, words, 8) && WriteAll(out, r.data(), static_cast<uint32_t>(r.size()));
    // The pixel data in chunks of the copy unit less the record, at least 128.
    const uint32_t chunkSize = std::max<uint32_t>(
        128, unit > static_cast<int32_t>(n) ? static_cast<uint32_t>(unit) - n : 0);
    std::vector<uint8_t> chunk(chunkSize);
    for (uint64_t done = 0; ok && done < size;) {
      const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, size - done));
      ok = ReadAll(in, chunk.data(), step) && WriteAll(out, chunk.data(), step);
      done += step;
    }
    if (!ok) break;
  }
  BFclose(in);
  BFclose(out);
  if (!ok) {
    BRemove(bound.c_str());
    KrRemoveDir(folder.c_str());
    return 0;
  }
  return 1;
}

int32_t B_EventMacro(const void* event, KrEventProcessFn callback) {
  if (event == nullptr) return 0;
  KrMacroEvent record;
  std::memcpy(&record, event, sizeof record);
  record.szPath[sizeof record.szPath - 1] = 0;
  record.szText[sizeof record.szText - 1] = 0;
  CEventMacroMgr& m = CEventMacroMgr::instance();
  switch (record.subtype) {
    case 0:
    case 1:
      m.reset();
      return 1;
    case 2:
      m.closeRecording();
      if (record.nFlag != 0) m.RecordEvent_Immediate_FileOpen(record.szPath, record.szText);
      return 1;
    case 3:
      m.BindMacroUsingFiles(record.szText, 4096);
      return 1;
    case 4:
      return 1;
    case 5:
      return m.recording() ? 1 : 0;
    case 6: {
      m.closePlayback();
      const int32_t loaded = m.LoadEvent_Immediate(record.szPath);
      NotifyHostBusy(true, 0, callback, 0);
      return loaded;
    }
    case 7:
      m.closePlayback();
      return 1;
    case 8:
      m.setPlaying(record.bPause == 0);
      return 1;
    default:
      return 0;
  }
}
