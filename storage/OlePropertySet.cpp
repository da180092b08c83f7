// Property-set stream layout (little-endian):
//
//   header: 0 byte order (0xFFFE)  2 format version  4 system id  8 class id
//     (16)  24 section count  28 first section: format id (16), offset (4)
//   section (at its offset): 0 size  4 property count  8 (id, offset) pairs,
//     offsets from the section's start
//   value: 0 type (uint16)  2 padding  4 data
//
// Every offset and length is checked against the section (cut to the
// stream) before it is read.
#include "storage/OlePropertySet.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/services/KrSummaryInfo.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

constexpr uint16_t kVtI2 = 2;
constexpr uint16_t kVtI4 = 3;
constexpr uint16_t kVtBool = 11;
constexpr uint16_t kVtLpstr = 30;
constexpr uint16_t kVtLpwstr = 31;
constexpr uint16_t kVtFiletime = 64;
constexpr uint16_t kVtLpstrVector = 0x101E;  // VT_VECTOR | VT_LPSTR
constexpr uint16_t kVtCf = 71;
constexpr uint32_t kHeaderSize = 48;  // through the first section's offset

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The summary record's string field of an identifier, or null.
KrString* SummaryText(KrSummaryInfo* s, uint32_t id) {
  switch (id) {
    case 2:
      return &s->title;
    case 3:
      return &s->subject;
    case 4:
      return &s->author;
    case 5:
      return &s->keywords;
    case 6:
      return &s->comments;
    case 7:
      return &s->templateName;
    case 8:
      return &s->lastAuthor;
    case 9:
      return &s->revisionNumber;
    case 18:
      return &s->applicationName;
    case 20:
      return &s->furtherText;
    default:
      return nullptr;
  }
}

KrString* DocSummaryText(KrDocSummaryInfo* d, uint32_t id) {
  switch (id) {
    case 2:
      return &d->category;
    case 3:
      return &d->presentationFormat;
    case 14:
      return &d->manager;
    case 15:
      return &d->company;
    case 26:
      return &d->contentType;
    case 27:
      return &d->contentStatus;
    case 28:
      return &d->language;
    case 29:
      return &d->documentVersion;
    default:
      return nullptr;
  }
}

}  // namespace

OlePropertySet::~OlePropertySet() {
  delete m_summary;
  delete m_docSummary;
}

int32_t OlePropertySet::open(KrStorage* storage) {
  if (storage == nullptr) return 0;
  KrStream* summary = storage->openStream("\005SummaryInformation");
  KrStream* docSummary = storage->openStream("\005DocumentSummaryInformation");
  // Either stream alone still gives what it holds (a title without the
  // document summary, for one).
  if (summary == nullptr && docSummary == nullptr) return 0;
  if (summary != nullptr) {
    m_kind = 0;
    readStream(summary);
  }
  if (docSummary != nullptr) {
    m_kind = 1;
    readStream(docSummary);
  }
  handOver();
  return 1;
}

int32_t OlePropertySet::readSummaryStream(KrStream* stream) {
  if (stream == nullptr) return 0;
  m_kind = 2;
  readStream(stream);
  handOver();
  return 1;
}

void OlePropertySet::handOver() {
  // A stream that was missing hands over an empty record.
  if (m_summary == nullptr) m_summary = new KrSummaryInfo();
  if (m_docSummary == nullptr) m_docSummary = new KrDocSummaryInfo();
  KrDocProperties* properties = KrCurrentDocProperties();
  if (properties != nullptr) properties->set(m_summary, m_docSummary);
}

void OlePropertySet::readStream(KrStream* stream) {
  const uint32_t size = stream->size();
  if (size < kHeaderSize || size > 0x7FFFFFFFu) return;
  uint8_t* buffer = static_cast<uint8_t*>(KrCalloc(1, static_cast<int32_t>(size)));
  if (buffer == nullptr) return;
  const uint32_t got = stream->seek(0) ? stream->read(buffer, size) : 0;
  // The records the kind fills exist even when the stream turns out short.
  if (m_kind != 1 && m_summary == nullptr) m_summary = new KrSummaryInfo();
  if (m_kind != 0 && m_docSummary == nullptr) m_docSummary = new KrDocSummaryInfo();
  const bool haveRecords =
      (m_kind == 1 || m_summary != nullptr) && (m_kind == 0 || m_docSummary != nullptr);
  if (got >= kHeaderSize && haveRecords && Le32(buffer + 24) >= 1) {
    const uint32_t offset = Le32(buffer + 44);
    if (offset <= got && got - offset >= 8) {
      const uint8_t* section = buffer + offset;
      const uint32_t declared = Le32(section);
      const uint32_t length = declared < got - offset ? declared : got - offset;
      const uint32_t count = Le32(section + 4);
      if (length >= 8 && count <= (length - 8) / 8) {
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t id = Le32(section + 8 + 8 * i);
          const uint32_t at = Le32(section + 12 + 8 * i);
          if (at > length || length - at < 4) continue;
          if (!apply(id, section + at, length - at)) break;
        }
      }
    }
  }
  explicit_bzero(buffer, size);
  KrFree(buffer);
}

// Applies one value (`available` bytes from its type word to the section's
// end); false stops the section.
bool OlePropertySet::apply(uint32_t id, const uint8_t* value, uint32_t available) {
  const uint16_t type = Le16(value);
  const uint8_t* data = value + 4;
  const uint32_t left = available - 4;
  KrSummaryInfo* s = m_summary;
  KrDocSummaryInfo* d = m_docSummary;
  switch (type) {
    case kVtI2: {
      if (id != 1) return m_bWorkbookRules;
      if (left < 2) return true;
      const uint16_t codePage = Le16(data);
      if (m_kind != 0) {
        d->codePage = codePage;
      } else {
        s->codePage = codePage;
      }
      return true;
    }
    case kVtI4: {
      if (left < 4) return true;
      const int32_t v = static_cast<int32_t>(Le32(data));
      if (m_kind == 1) {
        switch (id) {
          case 4:
            d->byteCount = v;
            break;
          case 5:
            d->lineCount = v;
            break;
          case 6:
            d->paragraphCount = v;
            break;
          case 7:
            d->slideCount = v;
            break;
          case 8:
            d->noteCount = v;
            break;
          case 9:
            d->hiddenSlideCount = v;
            break;
          case 10:
            d->multimediaClipCount = v;
            break;
          case 17:
            d->charactersWithSpaces = v;
            break;
          case 23:
            d->applicationVersion = v;
            break;
          default:
            break;
        }
      } else {
        switch (id) {
          case 14:
            s->pageCount = v;
            break;
          case 15:
            s->wordCount = v;
            break;
          case 16:
            s->characterCount = v;
            break;
          case 19:
            s->security = v;
            break;
          default:
            break;
        }
      }
      return true;
    }
    case kVtBool: {
      if (d == nullptr || left < 4) return true;
      const uint32_t v = Le32(data);
      switch (id) {
        case 11:
          d->scale = v;
          break;
        case 16:
          d->linksDirty = v;
          break;
        case 19:
          d->sharedDocument = static_cast<uint8_t>(v);
          break;
        case 22:
          d->hyperlinksChanged = static_cast<uint8_t>(v);
          break;
        default:
          break;
      }
      return true;
    }
    case kVtFiletime: {
      if (id < 10 || id > 13) return m_bWorkbookRules;
      if (left < 8 || s == nullptr) return true;
      const KrFileTimePair pair = {Le32(data), Le32(data + 4)};
      KrFileTimePair* fields[] = {&s->editingTime, &s->lastPrinted, &s->created, &s->lastSaved};
      *fields[id - 10] = pair;
      return true;
    }
    case kVtLpstr:
    case kVtLpwstr: {
      uint32_t used = 0;
      return applyText(id, type, data, left, &used);
    }
    case kVtLpstrVector: {
      // A workbook's vector of texts: each element read as a text of its
      // own under the value's identifier, so the last one stays.
      if (!m_bWorkbookRules || left < 4) return true;
      const uint32_t elements = Le32(data);
      uint32_t at = 4;
      for (uint32_t e = 0; e < elements && at < left; ++e) {
        uint32_t used = 0;
        applyText(id, kVtLpstr, data + at, left - at, &used);
        if (used == 0) break;
        at += used;
      }
      return true;
    }
    case kVtCf: {
      if (s == nullptr || left < 8) return true;
      const uint32_t cfSize = Le32(data);
      const uint32_t tag = Le32(data + 4);
      if (tag == 0 || cfSize < 13) return true;
      if (cfSize > left - 4 || cfSize + 4 <= 20) return true;  // past the section, or no bytes
      s->appendThumbnail(data + 20, cfSize + 4 - 20);
      return true;
    }
    default:
      return true;
  }
}

// One text value (VT_LPSTR or VT_LPWSTR, `left` bytes from its count word)
// into the record field of its identifier; *used: its size with the
// padding to four bytes, 0 when it runs past the section.
bool OlePropertySet::applyText(uint32_t id, uint16_t type, const uint8_t* data, uint32_t left,
                               uint32_t* used) {
  KrSummaryInfo* s = m_summary;
  KrDocSummaryInfo* d = m_docSummary;
  *used = 0;
  if (left < 4) return true;
  const uint32_t count = Le32(data);
  const uint64_t bytes = type == kVtLpstr ? count : uint64_t{count} * 2;
  if (bytes <= left - 4) *used = static_cast<uint32_t>(4 + ((bytes + 3) & ~uint64_t{3}));
  KrString* field = m_kind == 1 ? DocSummaryText(d, id) : SummaryText(s, id);
  if (field == nullptr) return true;
  const uint8_t* text = data + 4;
  KrString value;
  if (type == kVtLpstr) {
    if (count > left - 4) return true;  // past the section
    uint32_t n = 0;
    while (n < count && text[n] != 0) ++n;
    char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
    if (copy == nullptr) return true;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    value = KrString::fromCodePage(m_kind != 0 ? d->codePage : s->codePage, copy);
    KrFree(copy);
  } else {
    if (count > (left - 4) / 2) return true;
    uint32_t n = 0;
    while (n < count && Le16(text + 2 * n) != 0) ++n;
    if (n != 0) {
      uint16_t* units = static_cast<uint16_t*>(KrMalloc(static_cast<int32_t>(2 * n)));
      if (units == nullptr) return true;
      for (uint32_t i = 0; i < n; ++i) units[i] = Le16(text + 2 * i);
      value.setUnicodeCodes(units, static_cast<int32_t>(n));
      KrFree(units);
    }
  }
  if (!value.isNull() && !value.isEmpty()) *field = value;
  return true;
}
