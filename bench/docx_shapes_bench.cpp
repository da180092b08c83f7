// End-to-end figures for generated DOCX documents of about 50 pages full of
// shapes (VML shapes and text boxes, and DrawingML shapes and text boxes)
// against a text-only document of the same length in the same run (and a
// document dense with VML of every kind: a group, a line, a polyline, a
// shape on a shape type with a formula, WordArt and a shadowed box in
// every other paragraph), and documents of 20 floating pictures a page
// wrapped tightly round a polygon against the same wrapped square,
// measured through the shipped library as a host drives it: time from
// IOpen to the first painted page and to the whole document, per page and
// as a ratio to the text document, and peak resident memory.
//
//   bench_docx_shapes [--lib LIB] [--pages N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/DocxBenchOpen.h"
#include "bench/KrBenchClock.h"

namespace {

const char* kSection =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";

const char* kNs =
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

std::string paragraph(int i, const std::string& objects) {
  return "<w:p>" + objects + "<w:r><w:t xml:space=\"preserve\">Paragraph " + std::to_string(i) +
         " of the generated document, </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>with a bold "
         "run</w:t></w:r><w:r><w:t xml:space=\"preserve\"> and plain text after it.</w:t></w:r></w:p>";
}

// About 45 paragraphs a page; with shapes, every fifth paragraph holds one
// anchored shape with a text box and one inline shape.
std::string body(int pages, int kind) {
  std::string out;
  for (int i = 0; i < pages * 45; ++i) {
    std::string objects;
    if (kind == 1 && i % 5 == 0) {
      objects = std::string("<w:r><w:pict ") + kNs +
                "><v:roundrect style=\"position:absolute;margin-left:300pt;margin-top:0;width:120pt;"
                "height:40pt\" arcsize=\"20%\" fillcolor=\"#ffff99\" strokecolor=\"#c00000\"><v:textbox>"
                "<w:txbxContent><w:p><w:r><w:t>Box " +
                std::to_string(i) +
                "</w:t></w:r></w:p></w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:roundrect>"
                "</w:pict></w:r><w:r><w:pict><v:oval style=\"width:18pt;height:12pt\" fillcolor=\"#5b9bd5\"/>"
                "</w:pict></w:r>";
    } else if (kind == 3 && i % 2 == 0) {
      const std::string n = std::to_string(i);
      objects = std::string("<w:r><w:pict ") + kNs +
                "><v:shapetype id=\"t" + n + "\" coordsize=\"21600,21600\" adj=\"5400\" "
                "path=\"m@0,l21600,0,21600,21600,0,21600xe\"><v:formulas><v:f eqn=\"val #0\"/></v:formulas>"
                "</v:shapetype><v:group style=\"position:absolute;margin-left:250pt;margin-top:0;width:150pt;"
                "height:36pt;z-index:1\" coordsize=\"1500,360\"><v:rect style=\"position:absolute;left:0;top:0;"
                "width:700;height:360\" fillcolor=\"#dde\"><v:shadow on=\"t\" offset=\"2pt,2pt\"/>"
                "<v:textbox><w:txbxContent><w:p><w:r><w:t>Group " + n +
                "</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect><v:line from=\"700,180\" to=\"900,180\" "
                "strokeweight=\"1pt\"><v:stroke endarrow=\"block\"/></v:line><v:shape type=\"#t" + n +
                "\" style=\"position:absolute;left:900;top:0;width:600;height:360\" adj=\"3000\" "
                "fillcolor=\"#9c6\"/></v:group></w:pict></w:r><w:r><w:pict><v:polyline "
                "points=\"0,0,12pt,8pt,24pt,0,36pt,8pt\" style=\"width:36pt;height:8pt\" filled=\"f\"/>"
                "</w:pict></w:r><w:r><w:pict><v:shape style=\"width:60pt;height:14pt\" coordsize=\"21600,21600\" "
                "path=\"m0,0l21600,0e\" fillcolor=\"#36c\"><v:path textpathok=\"t\"/><v:textpath on=\"t\" "
                "style=\"font-family:Arial;font-size:12pt\" string=\"Art " + n + "\"/></v:shape></w:pict></w:r>";
    } else if (kind == 2 && i % 5 == 0) {
      objects = std::string("<w:r><w:drawing ") + kNs +
                "><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\"><wp:positionH "
                "relativeFrom=\"column\"><wp:posOffset>3810000</wp:posOffset></wp:positionH><wp:positionV "
                "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent "
                "cx=\"1524000\" cy=\"508000\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"1\" "
                "name=\"s\"/><a:graphic><a:graphicData><wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                "<a:ext cx=\"1524000\" cy=\"508000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"/><a:solidFill>"
                "<a:srgbClr val=\"FFFF99\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
                "val=\"C00000\"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>Box " +
                std::to_string(i) +
                "</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData>"
                "</a:graphic></wp:anchor></w:drawing></w:r>";
    }
    if ((kind == 4 || kind == 5) && i % 45 < 20) {
      // A floating picture-sized shape beside the text, wrapped round a
      // diamond (tight) or its box (square).
      const std::string wrap =
          kind == 4
              ? "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start "
                "x=\"10800\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"10800\"/><wp:lineTo x=\"10800\" "
                "y=\"21600\"/><wp:lineTo x=\"0\" y=\"10800\"/><wp:lineTo x=\"10800\" y=\"0\"/>"
                "</wp:wrapPolygon></wp:wrapTight>"
              : "<wp:wrapSquare wrapText=\"bothSides\"/>";
      objects =
          std::string("<w:r><w:drawing ") + kNs +
          "><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\"><wp:positionH "
          "relativeFrom=\"column\"><wp:posOffset>" +
          std::to_string((i % 3) * 1270000) +
          "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0"
          "</wp:posOffset></wp:positionV><wp:extent cx=\"1016000\" cy=\"508000\"/>" +
          wrap +
          "<wp:docPr id=\"1\" name=\"p\"/><a:graphic><a:graphicData><wps:wsp><wps:spPr><a:xfrm>"
          "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1016000\" cy=\"508000\"/></a:xfrm><a:prstGeom "
          "prst=\"diamond\"/><a:solidFill><a:srgbClr val=\"5B9BD5\"/></a:solidFill></wps:spPr>"
          "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    }
    out += paragraph(i, objects);
  }
  return out + kSection;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int pages = 50;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--pages")) pages = std::atoi(argv[i + 1]);
  }
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  constexpr int kKinds = 6;
  DocxBenchFigures f[kKinds];
  const char* names[kKinds] = {"text only", "VML shapes",    "DrawingML shapes",
                               "dense VML", "tight-wrapped", "square-wrapped"};
  const char* files[kKinds] = {"text", "vml", "dml", "vmlmix", "tight", "square"};
  for (int k = 0; k < kKinds; ++k) {
    if (!DocxBenchMeasure(engine, root, body(pages, k), std::string("bench_docx_shapes_") + files[k], f[k]))
      return 1;
  }
  DocxBenchPrintHeader();
  for (int k = 0; k < kKinds; ++k) {
    DocxBenchPrintRow(names[k], f[k]);
  }
  for (int k = 1; k < kKinds; ++k) {
    if (f[0].firstPage > 0 && f[0].load > 0 && f[k].pages > 0 && f[0].pages > 0) {
      std::printf("%s / text: first page %.2f, whole load per page %.2f\n", names[k],
                  f[k].firstPage / f[0].firstPage, (f[k].load / f[k].pages) / (f[0].load / f[0].pages));
    }
  }
  if (f[5].firstPage > 0 && f[5].load > 0) {
    std::printf("tight / square wrap: first page %.2f, whole load %.2f\n",
                f[4].firstPage / f[5].firstPage, f[4].load / f[5].load);
  }
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
