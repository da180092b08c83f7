// HtmlExporter: the open word-processor document as HTML. Paragraphs become
// p elements with their alignment, indents and spacing, runs span elements
// with inline CSS, tables table elements whose spans come from the cells'
// edges, pictures img elements naming "cid:" parts.
//
// Two forms: the memory form (copy as HTML) gives the body content alone as
// UTF-16 without a byte-order mark; the file form writes a web archive
// (multipart/related: the page as UTF-8 in quoted-printable, each picture a
// base64 part whose Content-ID and Content-Location are the page's "cid:"
// reference). The archive is written under a temporary name in the target's
// folder and renamed over the target, so a failed save leaves no half file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KwpDoc;
class KwpFrame;
class KwpLine;

struct HtmlExportPart {
  std::string name;         // the Content-ID and Content-Location ("image1.png")
  std::string contentType;  // "image/png", ...
  std::string bytes;
};

class HtmlExporter {
 public:
  // The document's body lines from `first` (its first body line when null)
  // to `last` (its end when null) as HTML: the whole page with head and
  // body, or only the body's content. Pictures go to `parts` when given.
  // False when there is no line to start from.
  static bool exportText(KwpDoc* doc, KwpLine* first, bool wholePage, std::u16string* out,
                         std::vector<HtmlExportPart>* parts, KwpLine* last = nullptr);
  // The memory form (copy as HTML of the lines first..last): a new
  // zero-terminated UTF-16 buffer (engine heap, the caller's) of the body
  // content, or null.
  static uint16_t* exportToBuffer(KwpDoc* doc, KwpLine* first, KwpLine* last = nullptr);
  // The memory form of an object selection: the frames (a table, pictures,
  // drawings) as body content, or null.
  static uint16_t* exportFramesToBuffer(KwpDoc* doc, const std::vector<KwpFrame*>& frames);
  // The file form: the document as a web archive at `path`. 1 when the
  // whole file was written, else 0 (and no file is left).
  static int32_t exportToTempFile(const char* path, KwpDoc* doc, KwpLine* lines);
  // A clipboard block's page: the lines from `first` (to their list's
  // end), or without lines the frames, as a UTF-8 HTML page at `path`;
  // pictures that need a rendered file go to `pictureFolder` and are
  // named by their "file://" address. 1 when the whole file was written,
  // else 0 (and no file is left).
  static int32_t writeBlockFile(KwpDoc* doc, KwpLine* first, const std::vector<KwpFrame*>& frames,
                                const char* path, const char* pictureFolder);
  // The archive's bytes for a page and its parts.
  static std::string mhtBytes(const std::string& pageUtf8, const std::vector<HtmlExportPart>& parts);
};

class KrShape;

// The coordinate space of the paths the writer makes from geometry.
constexpr int32_t kVmlPathSpace = 21600;
// The shape's outline as a VML path in a kVmlPathSpace square: its geometry
// is built for that square (the shape's built outline is a cache that the
// next drawing builds again for its own box) and each command written with
// its points. Empty when the shape builds no outline.
std::string VmlBuildPathFromGeometry(KrShape* shape);

// The VML element of a drawing kind, without its prefix: 1000 "textbox"; 1
// and 1003 "rect"; 2 and 1004 "roundrect"; 3 and 1005 "oval"; 1002 "line";
// every other kind (a preset number, 75 a picture) "shape".
const char* VmlShapeElementName(int32_t kind);
// The version the written pages name in their generator meta element.
const char* HtmlGeneratorVersion();

// Transfer encodings of the archive writer.
std::string HtmlEncodeQuotedPrintable(const std::string& bytes);
std::string HtmlEncodeBase64(const std::string& bytes);
