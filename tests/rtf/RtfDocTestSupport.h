// The fixture of the RTF document tests: RTF bytes or files opened through
// the word-processor open switch and read to the end, and the body's text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "kwp/model/text/KwpChar.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "platform/KrIcuConverters.h"
#include "rtf/RtfImporter.h"

// UTF-16 text as UTF-8 (no surrogate pairs in the test data).
inline std::string RtfUtf8(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

class RtfDocTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    m_bIcu = loadUCNVlib() == 1;
    RtfInstallReader();
  }

  std::string tempPath(const std::string& name) {
    return testing::TempDir() + "rtf_open_" + std::to_string(getpid()) + "_" + name + ".rtf";
  }

  // Writes the bytes to a temporary .rtf file and opens it; the file is
  // removed again.
  int32_t openBytes(const std::string& bytes) {
    const std::string path = tempPath("case");
    {
      std::ofstream out(path, std::ios::binary);
      out << bytes;
    }
    const int32_t result = openAll(path);
    std::remove(path.c_str());
    return result;
  }

  // Opens and reads to the end, a page further each step; 1 or 0.
  int32_t openAll(const std::string& path) {
    if (doc()->openFile(nullptr, path.c_str(), 7, 1) != 1) return 0;
    for (int32_t guard = 0, next = 1; !doc()->isLoaded() && guard < 100000; ++guard) {
      if (doc()->continueLoading(++next) != 1) return 0;
    }
    return 1;
  }

  std::u16string docText() {
    std::u16string s;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        // Marks, anchors and fields are no text.
        if (l->getAt(i)->getKind() == kKwpCharText) s += static_cast<char16_t>(l->getAt(i)->code);
      }
    }
    return s;
  }

  std::string docUtf8() { return RtfUtf8(docText()); }

  // The text cells of a run of lines as UTF-8.
  static std::string linesUtf8(const KwpLinkedText* text) {
    std::u16string s;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharText) s += static_cast<char16_t>(l->getAt(i)->code);
      }
    }
    return RtfUtf8(s);
  }

  // The first body cell of a character code, or null.
  KwpChar* cellOf(char16_t code, KwpLine** outLine = nullptr) {
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->code == code && l->getAt(i)->getKind() == kKwpCharText) {
          if (outLine != nullptr) *outLine = l;
          return l->getAt(i);
        }
      }
    }
    return nullptr;
  }

  int32_t engineStatus() { return context()->m_status.nStatus; }

  bool m_bIcu = false;
};


