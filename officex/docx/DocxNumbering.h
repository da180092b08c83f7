// DocxNumbering: the numbering part (word/numbering.xml): abstract
// numberings with their levels, numbering instances with their level
// overrides, and the list counters. A paragraph's numbering reference
// resolves to a level (through numbering-style links when the abstract
// numbering names one) and gives the label text of its next number.
// Counters live in the levels, so instances sharing an abstract numbering
// continue one count unless an override replaces the level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "officex/docx/DocxParaProps.h"
#include "officex/docx/DocxRunProps.h"
#include "xml_parser/XmlReader.h"

class DocxStyles;
class KwpNumbering;

// Number-format codes of w:numFmt (and w:fmt) values.
enum : int16_t { kDocxFormatBullet = 127 };

struct DocxNumLevel {
  static constexpr int32_t kLevels = 9;

  int32_t ilvl = 0;
  int32_t start = 0;
  std::string numFmt;  // w:numFmt
  std::string suffix;  // w:suff
  std::string text;    // w:lvlText (UTF-8)
  bool hasText = false;
  std::string styleId;        // w:pStyle
  int32_t justification = 0;  // w:lvlJc: both 3, center 2, right 1, distribute 6, else 0
  uint32_t templateCode = 0;  // w:tplc (hexadecimal)
  // w:isLgl: every number of the label in decimal digits.
  bool legal = false;
  // w:legacy: a Word 6 style label with its own space and indent (twips).
  bool legacy = false;
  int32_t legacySpace = 0, legacyIndent = 0;
  int32_t picBulletId = -1;  // w:lvlPicBulletId: the picture bullet shown (-1 none)
  // w:lvlRestart: the level starts again only after a level shallower than
  // this 1-based level (0 never); -1 after any shallower level.
  int32_t restartLimit = -1;
  DocxParaProps paraProps;
  DocxRunProps runProps;
  // The running counter; `used` is off until the first number (and again
  // after a shallower level restarted it).
  int32_t counter = 0;
  bool used = false;

  int16_t formatCode() const;
};

struct DocxAbstractNum {
  int32_t id = -1;
  uint32_t nsid = 0, templateCode = 0;  // w:nsid, w:tmpl (hexadecimal)
  std::string multiLevelType;
  std::string numStyleLink;
  // Levels by their w:ilvl; levels outside 0-8 are not kept.
  std::unique_ptr<DocxNumLevel> levels[DocxNumLevel::kLevels];
  // The index in the document's numbering list plus one (0: not converted).
  int32_t kwpNumber = 0;
};

// A picture a bullet level may show (w:numPicBullet): its id, the
// numbering part's relationship of its picture and its size (twips, 0 when
// the file gives none).
struct DocxPicBullet {
  int32_t id = -1;
  std::string relationshipId;
  int32_t width = 0, height = 0;
};

struct DocxLevelOverride {
  int32_t ilvl = -1;
  int32_t startOverride = -1;
  std::unique_ptr<DocxNumLevel> level;  // a replacement level, or null
  bool startApplied = false;
};

struct DocxNum {
  int32_t numId = 0;
  int32_t abstractId = -1;
  std::vector<std::unique_ptr<DocxLevelOverride>> overrides;

  // The last override of the level, or null.
  DocxLevelOverride* findOverride(int32_t ilvl) const;
};

// The label of one numbered paragraph.
struct DocxListLabel {
  std::u16string text;  // the number (or bullet) text and its suffix character
  const DocxNumLevel* level = nullptr;
  DocxAbstractNum* abstractNum = nullptr;
  int32_t ilvl = 0;
};

class DocxNumbering : public XmlHandler {
 public:
  // Counts above these are taken as damage: further records are ignored.
  static constexpr size_t kMaxAbstracts = 4096;
  static constexpr size_t kMaxNums = 16384;
  static constexpr size_t kMaxOverrides = 9;
  static constexpr size_t kMaxPicBullets = 1024;
  // Numbering-style links followed at most.
  static constexpr int32_t kMaxLinks = 8;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  DocxAbstractNum* findAbstract(int32_t id) const;
  // The picture bullet of the id, or null.
  const DocxPicBullet* findPicBullet(int32_t id) const;
  // The first instance with the id whose abstract numbering exists, or null.
  const DocxNum* findNum(int32_t numId) const;
  // The level definition that applies to the reference, or null; also the
  // abstract numbering it belongs to and the override of the instance.
  DocxNumLevel* findLevel(const DocxNumRef& ref, const DocxStyles* styles,
                          DocxAbstractNum** outAbstract, DocxLevelOverride** outOverride) const;
  // Advances the counters for the reference and writes its label; false
  // when the reference gives no number.
  bool nextLabel(const DocxNumRef& ref, const DocxStyles* styles, DocxListLabel* out);
  // A list definition of the abstract numbering for the document's list
  // (the caller owns it).
  static KwpNumbering* convert(const DocxAbstractNum& abstractNum);

  size_t abstractCount() const { return m_abstracts.size(); }
  size_t numCount() const { return m_nums.size(); }

 private:
  enum State : uintptr_t {
    kRoot = 0,
    kNumbering = 5,
    kAbstract = 6,
    kLevel = 9,
    kNum = 12,
    kOverride = 13,
    kPicBullet = 62,
  };

  // Builds the lookups by id on first use (after the part was read).
  void index() const;

  std::vector<std::unique_ptr<DocxAbstractNum>> m_abstracts;
  std::vector<std::unique_ptr<DocxNum>> m_nums;
  std::vector<std::unique_ptr<DocxPicBullet>> m_picBullets;
  // The first abstract numbering of each id, and the first instance of
  // each numbering id whose abstract numbering exists.
  mutable std::unordered_map<int32_t, DocxAbstractNum*> m_abstractById;
  mutable std::unordered_map<int32_t, const DocxNum*> m_numById;
  mutable bool m_indexed = false;
};

// The format code of a w:numFmt value.
int16_t DocxNumberFormatCode(const char* value);
// The label text of a level text ("%1.%2.") under the abstract numbering's
// counters; `current` is the level being numbered. Answers the number of
// placeholders. prefix and suffix (optional) get the text before the first
// placeholder and the text after it up to the next placeholder of another
// level than the first.
int32_t DocxFormatLevelText(const DocxAbstractNum& abstractNum, const DocxNumLevel& current,
                            const std::string& levelText, std::u16string* output,
                            std::u16string* prefix, std::u16string* suffix);
