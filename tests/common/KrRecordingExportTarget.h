// A PDF export target for tests: it writes one line per call into a log
// (numbers rounded to one decimal) and, when a document ends as done,
// writes a small file at the name the document began with, as the PDF
// writer does. Installed as the factory's product by RecordingExportScope.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/services/KrPdfExport.h"
#include "common/records/PdfExportTarget.h"

// Turns the calls an export makes into lines of text that a test can compare.
// KrRecordingExportTarget keeps no state of its own: it writes to one shared KrRecordingExportLog
// and takes from it the answers for beginDocument and startPage, so the log can still be read once
// the target is gone. RecordingExportScope resets the log and installs make as the factory. A test
// that wants other answers sets them after building the scope, since the reset puts them back to
// 1.
struct KrRecordingExportLog {
  std::vector<std::string> calls;
  // Set to 0 to play a target that refuses the document; the call is logged all the same.
  int32_t beginAnswer = 1;
  int32_t pageAnswer = 1;
  int32_t made = 0;       // targets made
  int32_t destroyed = 0;  // targets destroyed
  std::string name;       // the name of the last begin
  int32_t value = 0;      // the value of the last begin
  // Filled only by a begin with arguments and a name containing ".qpk"; otherwise it keeps what it
  // had.
  KrPdfExportDocumentInfo info{};

  static KrRecordingExportLog& get() {
    static KrRecordingExportLog log;
    return log;
  }
  void reset() { *this = KrRecordingExportLog(); }
  // The calls whose text starts with `prefix`.
  int32_t count(const std::string& prefix) const {
    int32_t n = 0;
    // rfind from position 0 can match only at the start. "line" also counts "lineto 1.0 2.0";
    // "line " with the space does not.
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::string joined() const {
    std::string s;
    for (const std::string& c : calls) s += c + "\n";
    return s;
  }
};

class KrRecordingExportTarget : public PdfExportTarget {
 public:
  KrRecordingExportTarget() { ++log().made; }
  ~KrRecordingExportTarget() override { ++log().destroyed; }

  int32_t beginDocument(const char* name, const void* arguments, int32_t value) override {
    log().name = name != nullptr ? name : "";
    log().value = value;
    // The arguments are untyped, and the name decides whether they are read as
    // KrPdfExportDocumentInfo. A begin with such a name must pass that type or null.
    if (arguments != nullptr && log().name.find(".qpk") != std::string::npos) {
      log().info = *static_cast<const KrPdfExportDocumentInfo*>(arguments);
    }
    add("begin " + log().name + " " + std::to_string(value));
    return log().beginAnswer;
  }
  // An output of 0 means the document failed: the call is logged, no file is written and the
  // answer is 0. Otherwise the file goes to the name of the last begin, if it had one.
  int32_t endDocument(intptr_t output) override {
    add("end " + std::to_string(static_cast<long>(output)));
    if (output != 0 && !log().name.empty()) {
      if (std::FILE* f = std::fopen(log().name.c_str(), "wb")) {
        std::fputs("%PDF-1.4\n%recorded\n", f);
        std::fclose(f);
      }
    }
    return output != 0 ? 1 : 0;
  }
  int32_t startPage(int32_t width, int32_t height) override {
    add("page " + std::to_string(width) + "x" + std::to_string(height));
    return log().pageAnswer;
  }
  void finishPage() override { add("finish"); }
  void beginObject() override { add("object"); }
  void endObject() override { add("/object"); }
  void setStroke(int32_t width, uint32_t colour, int32_t style) override {
    add("stroke " + std::to_string(width) + " " + hex(colour) + " " + std::to_string(style));
  }
  void setFillColor(uint32_t colour) override { add("fill " + hex(colour)); }
  void setAlpha(uint8_t a, uint8_t b) override {
    add("alpha " + std::to_string(a) + " " + std::to_string(b));
  }
  void moveTo(float x, float y) override { add("move " + num(x) + " " + num(y)); }
  void lineTo(float x, float y) override { add("lineto " + num(x) + " " + num(y)); }
  void line(float x1, float y1, float x2, float y2) override {
    add("line " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
  }
  void rectangle(float l, float t, float r, float b, bool filled) override {
    add(std::string(filled ? "rect+ " : "rect ") + num(l) + " " + num(t) + " " + num(r) + " " +
        num(b));
  }
  void solidRect(float l, float t, float r, float b, uint32_t colour) override {
    add("solid " + num(l) + " " + num(t) + " " + num(r) + " " + num(b) + " " + hex(colour));
  }
  void ellipse(float l, float t, float r, float b, bool filled) override {
    add(std::string(filled ? "ellipse+ " : "ellipse ") + num(l) + " " + num(t) + " " + num(r) +
        " " + num(b));
  }
  // The bitmap is not looked at, only its placement: a rectangle 1, 2, 3, 4 with angle 90 and c at
  // 5, 6 gives "image 1 2 3 4 a90 c5,6".
  int32_t drawImage(const KrDib*, const KrRect& r, int32_t angle, const KrPoint& c) override {
    add("image " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.right) + " " + std::to_string(r.bottom) + " a" + std::to_string(angle) +
        " c" + std::to_string(c.x) + "," + std::to_string(c.y));
    return 1;
  }
  void beginClip(float l, float t, float r, float b) override {
    add("clip " + num(l) + " " + num(t) + " " + num(r) + " " + num(b));
  }
  void endClip() override { add("/clip"); }
  int32_t drawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t,
                      float) override {
    std::string s;
    // Units from 128 up become '?', one per UTF-16 unit, so a surrogate pair gives two. The text
    // is bounded by count and needs no terminator.
    for (int32_t i = 0; i < count; ++i) s += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    add("text " + num(x) + " " + num(y) + " " + s);
    return 1;
  }
  int32_t setFontName(const uint16_t*, int32_t) override {
    add("font");
    return 1;
  }
  void setFontState(const KrPdfFontState& s) override {
    // The exact size appears only when it is set: size 12 gives "fontstate 12", with an exact size
    // of 125 "fontstate 12 exact 125".
    add("fontstate " + std::to_string(s.size) +
        (s.exactSize != 0 ? " exact " + std::to_string(s.exactSize) : ""));
  }

  static PdfExportTarget* make() { return new KrRecordingExportTarget(); }

 private:
  static KrRecordingExportLog& log() { return KrRecordingExportLog::get(); }
  static void add(const std::string& s) { log().calls.push_back(s); }
  // One decimal hides small float differences: 1.26 becomes "1.3". A tiny negative value still
  // keeps its sign, as "-0.0".
  static std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
    return b;
  }
  // Six digits are the least, not the most: 0xFF gives "0000FF", while 0x80FF0000 gives all eight.
  static std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%06X", v);
    return b;
  }
};

// Installs the recording target for the life of the scope (the log is reset
// first).
class RecordingExportScope {
 public:
  RecordingExportScope() {
    KrRecordingExportLog::get().reset();
    KrSetPdfExportTargetFactory(&KrRecordingExportTarget::make);
  }
  // A target left by a test that never ended its document is destroyed here, without an "end"
  // line, so it cannot reach the next test. The log is left alone and stays readable.
  ~RecordingExportScope() {
    KrPdfExportReleaseTarget();
    KrSetPdfExportTargetFactory(nullptr);
  }
};
