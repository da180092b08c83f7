// KwpField: a hyperlink-style field (kind 43) with its link kind, display
// text and target.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/model/text/KwpFieldBase.h"

class KwpField : public KwpFieldBase {
 public:
  static constexpr int32_t kKind = 43;
  // linkKind values.
  static constexpr int32_t kUnresolved = 0;
  static constexpr int32_t kWebAddress = 2;
  static constexpr int32_t kMailAddress = 3;

  KwpField();
  // Each string is stored only when given; then buildText.
  KwpField(int32_t linkKind, int32_t linkWord, const KrString* displayText, const KrString* target,
           const KrString* extraText);
  // The target comes as 8-bit Korean double-byte text.
  KwpField(int32_t linkKind, int32_t linkWord, const KrString* displayText, const char* target8,
           const KrString* extraText);
  KwpField(int32_t linkKind, int32_t linkWord, const KrString* displayText, uint32_t auxLinkWord);
  ~KwpField() override;

  bool markerBit7() const override { return true; }
  bool markerBit6() const override { return true; }

  // The display text, whose units are 8-bit double-byte text, becomes the
  // field's UTF-16 text.
  void buildText();
  void copy(const KwpField& source);

  KrString* getDisplayText() { return &displayText; }
  void setDisplayText(const KrString& text) { displayText = text; }
  void setTarget(const KrString& text) { target = text; }

  int32_t linkKind;
  int32_t linkWord;
  KrString displayText;
  KrString target;
  KrString extraText;
  uint32_t auxLinkWord;
};
