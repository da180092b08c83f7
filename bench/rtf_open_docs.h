// Generated RTF documents of the RTF benchmarks: formatted paragraphs to a
// size, and a document of many small pictures.
#pragma once

#include <string>

// Paragraphs of mixed runs (bold, italic, colour, sizes), a heading every
// 40 paragraphs, a header and a font and colour table; about `bytes` long.
inline std::string RtfBenchFormattedDocument(long bytes) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
      "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440"
      "{\\header\\pard\\qc\\f1\\fs16 Generated document\\par}\n";
  static const char* const kWords[] = {"engine", "page",  "layout", "text", "line", "frame",
                                       "document", "screen", "host", "paint", "of", "the",
                                       "and", "a", "to", "in", "wraps", "flows"};
  unsigned seed = 12345;
  long paragraph = 0;
  while (static_cast<long>(rtf.size()) < bytes) {
    if (paragraph % 40 == 0) {
      rtf += "\\pard\\sb240\\sa120\\b\\f1\\fs32 Chapter " + std::to_string(paragraph / 40 + 1) +
             "\\b0\\par\n";
    }
    rtf += "\\pard\\plain\\sa60\\fi360\\f0\\fs22 ";
    const int words = 30 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 60;
    for (int w = 0; w < words; ++w) {
      seed = seed * 1103515245u + 12345u;
      const char* word = kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
      switch ((seed >> 8) % 16) {
        case 0: rtf += std::string("{\\b ") + word + "} "; break;
        case 1: rtf += std::string("{\\i ") + word + "} "; break;
        case 2: rtf += std::string("{\\cf2 ") + word + "} "; break;
        case 3: rtf += std::string("\\'e9") + word + " "; break;
        default: rtf += std::string(word) + " "; break;
      }
    }
    rtf += "\\par\n";
    ++paragraph;
  }
  return rtf + "}";
}

// `count` paragraphs each with a 16 x 16 PNG picture in hexadecimal.
inline std::string RtfBenchPictureDocument(int count) {
  // A 16 x 16 grey PNG.
  static const char kPng[] =
      "89504e470d0a1a0a0000000d49484452000000100000001008060000001f"
      "f3ff610000001949444154789c63686868f84f0966183560d4805103868b"
      "0100898f7f1f11364e2c0000000049454e44ae426082";
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 0; i < count; ++i) {
    rtf += "Picture " + std::to_string(i + 1) + " {\\pict\\pngblip\\picw16\\pich16\\picwgoal1440\\pichgoal1440 ";
    rtf += kPng;
    rtf += "}\\par\n";
  }
  return rtf + "}";
}
