// The record layer of a PPT document stream: record headers, the child
// index of a container, the persist directory that maps persist ids to
// stream offsets, and the two atoms that lead to the newest edit.
//
// The stream is read into memory once; every reader here works on that
// buffer through bounded reads (a read past the buffer answers 0 and marks
// the cursor bad), so a header or length from the file never reaches past
// the bytes that exist.
//
//   record header (8 bytes, little-endian)
//   offset  width   field
//   0       uint16  version (low 4 bits; 0xF: container) and instance
//   2       uint16  record type
//   4       uint32  body length
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct PptRecordHeader {
  uint32_t verInstType = 0;  // version/instance word low, record type high
  uint32_t recLen = 0;
  uint32_t position = 0;  // where the header starts

  uint16_t type() const { return static_cast<uint16_t>(verInstType >> 16); }
  uint16_t instance() const { return static_cast<uint16_t>((verInstType & 0xFFFF) >> 4); }
  uint16_t version() const { return static_cast<uint16_t>(verInstType & 0xF); }
  bool isContainer() const { return version() == 0xF; }
  uint32_t body() const { return position + 8; }
  // The end of the body, saturated at 2^32 - 1.
  uint32_t end() const {
    const uint64_t e = uint64_t(position) + 8 + recLen;
    return e > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(e);
  }
};

// A bounded view of the stream bytes (borrowed).
class PptBytes {
 public:
  PptBytes() = default;
  PptBytes(const uint8_t* data, uint32_t size) : m_pData(data), m_nSize(size) {}

  uint32_t size() const { return m_nSize; }
  const uint8_t* data() const { return m_pData; }
  // Little-endian reads; 0 when the value does not lie inside the bytes.
  uint8_t u8(uint32_t at) const { return at < m_nSize ? m_pData[at] : 0; }
  uint16_t u16(uint32_t at) const {
    return fits(at, 2) ? static_cast<uint16_t>(m_pData[at] | (m_pData[at + 1] << 8)) : 0;
  }
  uint32_t u32(uint32_t at) const {
    if (!fits(at, 4)) return 0;
    return static_cast<uint32_t>(m_pData[at]) | (static_cast<uint32_t>(m_pData[at + 1]) << 8) |
           (static_cast<uint32_t>(m_pData[at + 2]) << 16) | (static_cast<uint32_t>(m_pData[at + 3]) << 24);
  }
  int16_t i16(uint32_t at) const { return static_cast<int16_t>(u16(at)); }
  int32_t i32(uint32_t at) const { return static_cast<int32_t>(u32(at)); }
  bool fits(uint32_t at, uint32_t n) const { return at <= m_nSize && n <= m_nSize - at; }
  // The header at a position; false when its 8 bytes do not fit.
  bool header(uint32_t at, PptRecordHeader* out) const;
  // The part of a record's body that lies inside the bytes.
  uint32_t bodyLength(const PptRecordHeader& h) const {
    if (h.body() >= m_nSize) return 0;
    const uint32_t room = m_nSize - h.body();
    return h.recLen < room ? h.recLen : room;
  }

 private:
  const uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
};

// The child headers of one container in file order, with a cursor.
class PptRecordIndex {
 public:
  // Children walked and kept; more than this many stop the index.
  static constexpr uint32_t kMaxChildren = 1u << 20;
  // Children indexed between two checks of the engine's time slice.
  static constexpr uint32_t kChildrenPerCheck = 64;

  // Indexes the container whose header starts at `at`; a record that is no
  // container (or does not fit) gives an empty index and false. With
  // `append` the children are added behind those already held.
  bool build(const PptBytes& bytes, uint32_t at, bool append = false);
  // The same for a record whose body holds records though its version
  // does not say so (a binary tag's data blob).
  bool buildAny(const PptBytes& bytes, uint32_t at);

  // The first child of the type: mode 0 from the first child, mode 1 after
  // the cursor, mode 2 after the cursor and then from the first child up to
  // the cursor. A hit moves the cursor there; a miss leaves it.
  const PptRecordHeader* find(uint16_t type, int32_t mode = 0);
  const PptRecordHeader* first();
  const PptRecordHeader* next();
  const PptRecordHeader* current() const;
  uint32_t count() const { return static_cast<uint32_t>(m_children.size()); }
  const PptRecordHeader& at(uint32_t i) const { return m_children[i]; }
  const PptRecordHeader& container() const { return m_container; }

 private:
  bool index(const PptBytes& bytes, uint32_t at, bool append, bool any);

  std::vector<PptRecordHeader> m_children;
  PptRecordHeader m_container;
  uint32_t m_nCursor = 0;
};

// Persist ids to stream offsets, the newest edit's directory first.
class PptPersistDirectory {
 public:
  // Adds one directory atom body (entries of a word [first id: 20 bits,
  // count: 12 bits] and count offsets). Words past the body are not read.
  void addDirectory(const PptBytes& bytes, uint32_t at, uint32_t length);
  // The offset of a persist id, or -1.
  int64_t lookup(uint32_t persistId) const;
  uint32_t offsetCount() const { return m_nOffsets; }
  // Every (persist id, offset) of every directory, newest first.
  void entries(std::vector<std::pair<uint32_t, uint32_t>>* out) const;
  void clear();

 private:
  struct Run {
    uint32_t first;
    uint32_t count;
    uint32_t offsets;  // index of the first offset in m_words
  };
  std::vector<Run> m_runs;
  std::vector<uint32_t> m_words;
  uint32_t m_nOffsets = 0;
};

struct PptUserEdit {
  uint32_t lastSlideIdRef = 0;
  uint32_t version = 0;
  uint32_t offsetLastEdit = 0;
  uint32_t offsetPersistDirectory = 0;
  uint32_t docPersistIdRef = 0;
  uint32_t persistIdSeed = 0;
  uint16_t lastView = 0;
  int64_t encryptSessionPersistIdRef = -1;  // -1: no encryption session
};

struct PptCurrentUser {
  uint32_t size = 0;
  uint32_t headerToken = 0;
  uint32_t offsetToCurrentEdit = 0;
  uint16_t lenUserName = 0;
  uint16_t docFileVersion = 0;
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
};

// Header tokens of the current-user atom.
constexpr uint32_t kPptPlainToken = 0xE391C05F;
constexpr uint32_t kPptEncryptedToken = 0xF3D1C4DF;

// False when the record at `at` is not a user edit atom that fits.
bool readUserEditAtom(const PptBytes& bytes, uint32_t at, PptUserEdit* out);
// The "Current User" stream's atom; false unless the atom is there, its size
// field is 20 and its user name is shorter than 256 characters.
constexpr uint32_t kPptCurrentUserSize = 20;
bool readCurrentUserAtom(const PptBytes& bytes, PptCurrentUser* out);

// Record types the reader compares.
enum PptRecordType : uint16_t {
  kPptDocument = 0x03E8,
  kPptDocumentAtom = 0x03E9,
  kPptSlide = 0x03EE,
  kPptSlideAtom = 0x03EF,
  kPptNotes = 0x03F0,
  kPptNotesAtom = 0x03F1,
  kPptEnvironment = 0x03F2,
  kPptSlidePersistAtom = 0x03F3,
  kPptMainMaster = 0x03F8,
  kPptSSSlideInfoAtom = 0x03F9,
  kPptExternalObjectList = 0x0409,
  kPptDrawingGroup = 0x040B,
  kPptDrawing = 0x040C,
  kPptList = 0x07D0,
  kPptFontCollection = 0x07D5,
  kPptColorSchemeAtom = 0x07F0,
  kPptExternalObjectRefAtom = 0x0BC1,
  kPptExternalOleObjectAtom = 0x0FC3,
  kPptExternalOleEmbed = 0x0FCC,
  kPptExternalMediaAtom = 0x1004,
  kPptExternalVideo = 0x1005,
  kPptExternalAviMovie = 0x1006,
  kPptExternalMciMovie = 0x1007,
  kPptExternalMidiAudio = 0x100D,
  kPptAnimationInfo = 0x1014,
  kPptPlaceholderAtom = 0x0BC3,
  kPptOutlineTextRefAtom = 0x0F9E,
  kPptTextHeaderAtom = 0x0F9F,
  kPptTextCharsAtom = 0x0FA0,
  kPptStyleTextPropAtom = 0x0FA1,
  kPptTextMasterStyleAtom = 0x0FA3,
  kPptTextRulerAtom = 0x0FA6,
  kPptTextBytesAtom = 0x0FA8,
  kPptTextSpecialInfoDefaultAtom = 0x0FA9,
  kPptTextSpecialInfoAtom = 0x0FAA,
  kPptFontEntityAtom = 0x0FB7,
  kPptCString = 0x0FBA,
  kPptExternalHyperlinkAtom = 0x0FD3,
  kPptExternalHyperlink = 0x0FD7,
  kPptSlideNumberMCAtom = 0x0FD8,
  kPptHeadersFooters = 0x0FD9,
  kPptHeadersFootersAtom = 0x0FDA,
  kPptTextInteractiveInfoAtom = 0x0FDF,
  kPptSlideListWithText = 0x0FF0,
  kPptAnimationInfoAtom = 0x0FF1,
  kPptInteractiveInfo = 0x0FF2,
  kPptInteractiveInfoAtom = 0x0FF3,
  kPptUserEditAtom = 0x0FF5,
  kPptCurrentUserAtom = 0x0FF6,
  kPptDateTimeMCAtom = 0x0FF7,
  kPptGenericDateMCAtom = 0x0FF8,
  kPptHeaderMCAtom = 0x0FF9,
  kPptFooterMCAtom = 0x0FFA,
  kPptStyleTextProp9Atom = 0x0FAC,
  kPptTextMasterStyle9Atom = 0x0FAD,
  kPptOutlineTextProps9 = 0x0FAE,
  kPptOutlineTextPropsHeader9Atom = 0x0FAF,
  kPptProgTags = 0x1388,
  kPptProgBinaryTag = 0x138A,
  kPptBinaryTagDataBlob = 0x138B,
  kPptPersistDirectoryAtom = 0x1772,
  kPptComment10 = 0x2EE0,
  kPptComment10Atom = 0x2EE1,
  kPptCryptSession10Container = 0x2F14,
  kPptDggContainer = 0xF000,
  kPptBStoreContainer = 0xF001,
  kPptDgContainer = 0xF002,
  kPptSpgrContainer = 0xF003,
  kPptSpContainer = 0xF004,
  kPptSolverContainer = 0xF005,
  kPptFdggBlock = 0xF006,
  kPptFbse = 0xF007,
  kPptFdg = 0xF008,
  kPptFspgr = 0xF009,
  kPptFsp = 0xF00A,
  kPptFopt = 0xF00B,
  kPptClientTextbox = 0xF00D,
  kPptChildAnchor = 0xF00F,
  kPptClientAnchor = 0xF010,
  kPptClientData = 0xF011,
  kPptConnectorRule = 0xF012,
  kPptTertiaryFopt = 0xF122,
  kPptExtTimeNodeContainer = 0xF144,
};
