// Fields in the converter: the stack of open fields (w:fldChar begin,
// separate and end with the w:instrText between, and w:fldSimple), the page
// cells that page-number and page-count fields of headers and footers
// become, the page numbering each section starts, and bookmarks.
#include <cctype>
#include <cstring>
#include <new>

#include "common/text/KrCString.h"
#include "common/context/KrSetErrorCode.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/document/KwpRangeList.h"
#include "officex/docx/DocxComments.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxNumbering.h"
#include "officex/docx/DocxReader.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/OoxmlRelationships.h"

namespace {

constexpr int32_t kHyperlinkField = 2;
constexpr int32_t kPageNumberField = 5;
constexpr int32_t kPageCountField = 6;
constexpr int32_t kTocField = 7;
constexpr uint8_t kPageCellFlags = 9;
// Bookmark markers are link markers (bit 0 the start, bit 1 the end).
constexpr uint8_t kBookmarkStart = 193;
constexpr uint8_t kBookmarkEnd = 194;
// Bookmark names keep at most this many UTF-16 units.
constexpr size_t kBookmarkNameLength = 42;
// Open bookmarks kept at once; a marker code is 16 bits.
constexpr size_t kMaxOpenBookmarks = 65536;

}  // namespace

std::string DocxConv::fieldName(const std::string& instruction, std::string* rest) {
  size_t i = 0;
  const size_t n = instruction.size();
  // Tokens are split on spaces and asterisks; the first that starts with a
  // letter names the field, in capitals: field names are read whatever
  // their case (a footer's "page" is a page number).
  while (i < n) {
    while (i < n && (instruction[i] == ' ' || instruction[i] == '*')) ++i;
    const size_t start = i;
    while (i < n && instruction[i] != ' ' && instruction[i] != '*') ++i;
    if (start == i) break;
    if (!std::isalpha(static_cast<unsigned char>(instruction[start]))) continue;
    if (rest != nullptr) *rest = instruction.substr(i);
    std::string name = instruction.substr(start, i - start);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }
  if (rest != nullptr) rest->clear();
  return std::string();
}

int32_t DocxConv::fieldType(const std::string& instruction) {
  const std::string name = fieldName(instruction);
  if (name == "HYPERLINK") return kHyperlinkField;
  if (name == "PAGE") return kPageNumberField;
  if (name == "NUMPAGES") return kPageCountField;
  if (name == "TOC") return kTocField;
  return 0;
}

void DocxConv::separateField(Field* f) {
  f->separated = true;
  f->type = fieldType(f->instruction);
  // The entries of a contents field (TOC, TOA, ...) keep their styles'
  // looks, not the links' direct ones.
  const std::string name = fieldName(f->instruction);
  f->contents = !name.empty() && name[0] == 'T';
  if (f->contents) {
    ++m_contentsFields;
    m_runResolved = false;
  }
}

void DocxConv::writeButtonText(const std::string& instruction) {
  std::string rest;
  if (fieldName(instruction, &rest) != "MACROBUTTON") return;
  // The macro's name, then the button's text.
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  while (i < rest.size() && rest[i] != ' ') ++i;
  while (i < rest.size() && rest[i] == ' ') ++i;
  size_t end = rest.size();
  while (end > i && rest[end - 1] == ' ') --end;
  if (i < end) appendText(rest.data() + i, static_cast<int32_t>(end - i));
}

std::u16string DocxConv::cleanLinkTarget(const std::u16string& target) {
  std::u16string t = target;
  if (t.compare(0, 5, u"word/") == 0) return t.substr(5);
  size_t at = t.find(u"http://");
  if (at != std::u16string::npos) {
    if (at >= 2) t.erase(0, at);
    // A target still in its quotes loses them.
    if (t.size() >= 2 && t.find(u'"', 1) != std::u16string::npos) t = t.substr(1, t.size() - 2);
    return t;
  }
  at = t.find(u"https://");
  if (at != std::u16string::npos && at >= 2) t.erase(0, at);
  return t;
}

void DocxConv::writeCheckBox(const Field& f) {
  if (f.checkBox < 0 || fieldName(f.instruction) != "FORMCHECKBOX") return;
  // The box is drawn whatever the result holds (Word leaves it empty),
  // crossed when checked.
  const bool checked = f.checkedSet >= 0 ? f.checkedSet != 0 : f.checkBox != 0;
  appendCell(checked ? 0x2612 : 0x2610);
}

void DocxConv::fieldChar(const char* type) {
  if (type == nullptr) return;
  if (std::strcmp(type, "begin") == 0) {
    if (m_fields.size() >= kMaxFields || m_fieldOverflow > 0) {
      ++m_fieldOverflow;
      return;
    }
    m_fields.emplace_back();
  } else if (m_fieldOverflow > 0) {
    if (std::strcmp(type, "end") == 0) --m_fieldOverflow;
  } else if (m_fields.empty()) {
    // A separator or end without a start: nothing is open.
  } else if (std::strcmp(type, "separate") == 0) {
    Field& f = m_fields.back();
    if (f.separated) return;
    separateField(&f);
    writeCheckBox(f);
    f.suppress = m_headerMode && (f.type == kPageNumberField || f.type == kPageCountField);
    if (f.suppress) ++m_suppress;
    if (f.type == kHyperlinkField) {
      const std::string target = quotedTarget(f.instruction);
      if (!target.empty()) {
        std::u16string units;
        DocxComments::appendUtf8(&units, target.c_str(), static_cast<int32_t>(target.size()), 2048);
        f.ownsLink = openLink(KrString(reinterpret_cast<const KrChar*>(units.data()),
                                       static_cast<uint32_t>(units.size())));
      }
    }
  } else if (std::strcmp(type, "end") == 0) {
    Field& f = m_fields.back();
    if (!f.separated) {
      // A field without a cached result.
      f.separated = true;
      f.type = fieldType(f.instruction);
      f.suppress = false;
      if (m_headerMode && (f.type == kPageNumberField || f.type == kPageCountField)) {
        writePageCell(f.type);
        m_fields.pop_back();
        return;
      }
      const std::string instruction = f.instruction;
      writeCheckBox(f);
      endField();
      writeButtonText(instruction);
      return;
    }
    endField();
  }
}

void DocxConv::endField() {
  if (m_fields.empty()) return;
  const Field f = m_fields.back();
  m_fields.pop_back();
  if (f.suppress) {
    --m_suppress;
    writePageCell(f.type);
  }
  if (f.contents && m_contentsFields > 0) {
    --m_contentsFields;
    m_runResolved = false;
  }
  if (f.ownsLink) closeLink();
}

std::string DocxConv::quotedTarget(const std::string& instruction) {
  // Every quoted token replaces the target (the last one wins), except the
  // values of the screen-tip and target-frame switches (\o, \t): a link
  // with a tip went to the tip's text.
  std::string target;
  size_t i = 0;
  while ((i = instruction.find('"', i)) != std::string::npos) {
    const size_t end = instruction.find('"', i + 1);
    if (end == std::string::npos) break;
    size_t before = i;
    while (before > 0 && instruction[before - 1] == ' ') --before;
    const bool switchValue = before >= 2 && instruction[before - 2] == '\\' &&
                             (instruction[before - 1] == 'o' || instruction[before - 1] == 't');
    if (!switchValue) target = instruction.substr(i + 1, end - i - 1);
    i = end + 1;
  }
  return target;
}

bool DocxConv::linkTarget(const char* id, KrString* out) {
  if (!m_partLinksRead) {
    m_partLinksRead = true;
    OoxmlPackage* package = m_reader->package();
    if (m_noteKind != 0) {
      m_partLinks =
          package->getHyperlinksOfMainPart(m_noteKind == 1 ? "footnotes" : "endnotes", nullptr);
    } else if (m_headerMode) {
      m_partLinks = m_storyType.empty()
                        ? nullptr
                        : package->getHyperlinksOfMainPart(m_storyType.c_str(), m_storyId.c_str());
    } else {
      m_partLinks = package->getMainHyperlinks();
    }
  }
  if (m_partLinks == nullptr || id == nullptr) return false;
  for (OoxmlRelationship* r : *m_partLinks) {
    if (r != nullptr && r->id() == id) {
      *out = r->target().text();
      return true;
    }
  }
  return false;
}

bool DocxConv::openLink(const KrString& target) {
  if (m_linkOpen) return false;
  m_linkOpen = true;
  m_linkTarget = target;
  m_linkText.clear();
  return true;
}

void DocxConv::closeLink() {
  if (!m_linkOpen) return;
  m_linkOpen = false;
  KwpField* field = nullptr;
  try {
    field = new KwpField();
  } catch (const std::bad_alloc&) {
    return;
  }
  static const char kMail[] = "mailto:";
  bool mail = false;
  for (int32_t i = 0; i + 7 <= m_linkTarget.length() && !mail; ++i) {
    int32_t k = 0;
    while (k < 7 && m_linkTarget.at(i + k).ucs == static_cast<uint16_t>(kMail[k])) ++k;
    mail = k == 7;
  }
  field->linkKind = mail ? KwpField::kMailAddress : KwpField::kWebAddress;
  field->displayText = KrString(reinterpret_cast<const KrChar*>(m_linkText.data()),
                                static_cast<uint32_t>(m_linkText.size()));
  std::u16string target;
  for (int32_t i = 0; i < m_linkTarget.length(); ++i)
    target += static_cast<char16_t>(m_linkTarget.at(i).ucs);
  target = cleanLinkTarget(target);
  field->target = KrString(reinterpret_cast<const KrChar*>(target.data()),
                           static_cast<uint32_t>(target.size()));
  field->fieldName = KrString("HyperLink");
  // A document's links open in a window of their own.
  field->extraText = KrString("_blank");
  bool stored = false;
  const int32_t id = m_doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return;
  }
  if (id > 0 && id <= 0xFFFF) appendMarker(static_cast<uint16_t>(id), kKwpCharField, 194);
}

void DocxConv::writePageCell(int32_t type) {
  if (!m_inPara || m_suppress > 0) return;
  uint16_t code = 136;
  bool dashes = false;
  if (type == kPageNumberField) {
    const auto& sections = m_reader->sections();
    const DocxSection* s = sections.empty() ? nullptr
                           : static_cast<size_t>(m_sectionIndex) < sections.size()
                               ? sections[static_cast<size_t>(m_sectionIndex)].get()
                               : sections.back().get();
    const std::string format = s != nullptr ? s->pageNumberFormat : std::string();
    const int16_t c = DocxNumberFormatCode(format.c_str());
    code = c == 1 ? 134 : c == 2 ? 133 : 132;
    dashes = format == "numberInDash";
  }
  if (dashes) appendCell('-');
  appendCell(code, kPageCellFlags);
  if (dashes) appendCell('-');
}

void DocxConv::startSectionNumbering(const DocxSection& section, bool first) {
  if (section.pageNumberStart < 0) return;
  // Page numbers always show a number.
  const int16_t code = DocxNumberFormatCode(section.pageNumberFormat.c_str());
  const uint8_t format = static_cast<uint8_t>(code == kKwpNumberFormatNone ? 0 : code & 0xFF);
  KwpRangeList& table = m_doc->m_sections;
  if (table.count() == 0 && !table.reset()) return;
  if (first) {
    KwpRangeRecord* r = table.getAt(0);
    if (r == nullptr) return;
    r->firstNumber = section.pageNumberStart;
    r->numberFormat = format;
    return;
  }
  // The open range before ends where this section's pages begin.
  const int32_t firstPage = m_doc->getPageCount();
  KwpRangeRecord* last = table.getAt(table.count() - 1);
  if (last == nullptr || firstPage <= last->firstPage) {
    // Same page as the range before: the restart takes that range over.
    if (last != nullptr) {
      last->firstNumber = section.pageNumberStart;
      last->numberFormat = format;
    }
    return;
  }
  KwpRangeRecord record = *last;
  record.firstPage = firstPage;
  record.pageCount = 0;
  record.firstNumber = section.pageNumberStart;
  record.numberFormat = format;
  const int32_t before = last->pageCount;
  last->pageCount = firstPage - last->firstPage;
  // A table that cannot grow stays as it was.
  if (!table.append(record)) table.getAt(table.count() - 1)->pageCount = before;
}

bool DocxConv::bookmarkMarker(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const bool start = std::strcmp(e->name, "w:bookmarkStart") == 0;
  if (!start && std::strcmp(e->name, "w:bookmarkEnd") != 0) return false;
  frame->flags |= kXmlSkip;
  const char* idText = DocxAttr(e, "w:id");
  if (idText == nullptr) return true;
  const int32_t id = KrAtoi(idText);
  if (!start) {
    // An end without its start writes nothing (another bookmark's end
    // would move).
    for (auto it = m_bookmarks.begin(); it != m_bookmarks.end(); ++it) {
      if (it->first != id) continue;
      appendMarker(static_cast<uint16_t>(it->second), kKwpCharHyperlink, kBookmarkEnd);
      m_bookmarks.erase(it);
      break;
    }
    return true;
  }
  const char* name = DocxAttr(e, "w:name");
  // Word's own "last edit" mark is no bookmark of the text.
  if (name == nullptr || std::strcmp(name, "_GoBack") == 0 || m_bookmarks.size() >= kMaxOpenBookmarks)
    return true;
  std::u16string units;
  DocxComments::appendUtf8(&units, name, static_cast<int32_t>(std::strlen(name)), kBookmarkNameLength);
  KwpHyperlinkList& list = m_doc->m_linkStore.m_hyperlinks;
  KwpLinkRecord* record =
      list.add(KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(units.size())),
               KwpTextPos(), KwpTextPos());
  if (record == nullptr) {
    KrSetErrorCode(-1);
    return true;
  }
  // A marker's code holds 16 bits: later bookmarks keep their record only.
  if (record->id < 0 || record->id > 0xFFFF) return true;
  try {
    m_bookmarks.emplace_back(id, record->id);
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    return true;
  }
  appendMarker(static_cast<uint16_t>(record->id), kKwpCharHyperlink, kBookmarkStart);
  return true;
}
