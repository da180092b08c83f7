// KwpStyle: a named bundle of character and paragraph properties, each with
// a mask naming the attributes the style defines, an optional numbering
// definition (owned), the face names of its two fonts and links to a parent
// and a follow-on style by id. Owned by the style sheet, which always stores
// copies.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpCharPropsHolder.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/text/KwpParaPropsHolder.h"

class KwpNumbering;

// Names paragraph attributes of a style, bits 0-20:
//   0 alignment (low 4 bits of align)  2 paraAttr     3 lineValue
//   4 spaceBefore   5 firstIndent  6 leftIndent  7 rightIndent
//   8 the ten tab stops  9 vertAlign  10 align bit 7  11 align bit 6
//   12 spaceAfter  13 defaultTab  14 lineRule  15 borderLine1 and 2
//   16 borderWidth  17 borderAttrB  18 shadeColour  19 borderSides
//   20 right-to-left (paraFlags bit 0)
typedef uint32_t KwpParaMask;
constexpr KwpParaMask kKwpParaMaskStyle = 0x000FFFFFu;

class KwpStyle {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpStyle();
  virtual ~KwpStyle();
  KwpStyle(const KwpStyle&) = delete;
  KwpStyle& operator=(const KwpStyle&) = delete;

  // id 1 "Standard", based on and followed by 1, all attributes defined,
  // no numbering.
  void resetToStandard();
  void copy(const KwpStyle& source);
  bool hasSameName(const KwpStyle& other) const { return name == other.name; }
  // Copies the attributes the source's masks name and sets them in this
  // style's masks; false only without a source.
  bool mergeFrom(const KwpStyle* source);
  // Equal masks and byte-equal records.
  bool equals(const KwpStyle& other) const;

  KwpCharProps& charProps() { return m_charHolder.props; }
  const KwpCharProps& charProps() const { return m_charHolder.props; }
  KwpParaProps& paraProps() { return m_paraHolder.props; }
  const KwpParaProps& paraProps() const { return m_paraHolder.props; }
  KwpNumbering* numbering() const { return m_pNumbering; }
  // Takes ownership (the previous definition is deleted).
  void setNumbering(KwpNumbering* numbering);

  int32_t id;
  KrString name;
  uint8_t kindByte;
  KrString eastAsianFace;
  KrString latinFace;
  int32_t basedOn;  // never the style's own id
  int32_t nextStyle;
  uint8_t flagByte;

 private:
  KwpNumbering* m_pNumbering;  // owned

 public:
  uint8_t numberingByte;

 private:
  KwpCharPropsHolder m_charHolder;

 public:
  KwpCharMask charMask;

 private:
  KwpParaPropsHolder m_paraHolder;

 public:
  KwpParaMask paraMask;
};
