// A small PPTX package built in the tests: one slide over one layout and one
// master with a theme, written to a temporary file. The test gives the
// slide's shape tree and may replace any part.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/officex/DocxTestPackage.h"

// A temporary file name of this process: tests running at once in other
// processes never share one.
inline std::string PptxTestTempPath(const std::string& name) {
  // The process id keeps processes apart, but not decks inside one process. Two live decks written
  // under the same name share one path, and the first destructor to run removes the file the other
  // still counts on, so give each deck in a test its own name.
  return ::testing::TempDir() + "/kr-ppt-" + std::to_string(getpid()) + "-" + name;
}

// Used in three steps: construct the deck, edit `parts`, then call write(). The package is built
// from `parts` at the moment of write(), so a later edit reaches the disk only through another
// write(). The file lives no longer than the deck.
class PptxTestDeck {
 public:
  // rels() puts this in front of the short type, so "slide" becomes the full relationship type
  // ending in "/relationships/slide".
  static constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Starts with a space so that it can follow an element name directly, as in "<p:sld" + kNs +
  // ">".
  static constexpr const char* kNs =
      " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'"
      " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'"
      " xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'";

  // Both arguments go into the XML unescaped: slideTree must be well-formed children of p:spTree,
  // and sldSz a list of attributes. The default size is 10 by 7.5 inches, at 914400 units to the
  // inch.
  explicit PptxTestDeck(const std::string& slideTree, const std::string& sldSz = "cx='9144000' cy='6858000'") {
    parts["[Content_Types].xml"] =
        "<?xml version='1.0'?><Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
        "<Default Extension='xml' ContentType='application/xml'/>"
        "<Override PartName='/ppt/presentation.xml' ContentType='application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'/>"
        "</Types>";
    parts["_rels/.rels"] = rels({{"rId1", "officeDocument", "ppt/presentation.xml"}});
    // The r:id values must match the ids in presentation.xml.rels below: rId1 leads to the master
    // and rId2 to the slide. From there the chain runs slide, layout, master, theme.
    parts["ppt/presentation.xml"] = std::string("<p:presentation") + kNs +
                                    "><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/></p:sldMasterIdLst>"
                                    "<p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst><p:sldSz " +
                                    sldSz + "/></p:presentation>";
    parts["ppt/_rels/presentation.xml.rels"] =
        rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}});
    parts["ppt/slides/slide1.xml"] = std::string("<p:sld") + kNs + "><p:cSld><p:spTree>" + slideTree +
                                     "</p:spTree></p:cSld></p:sld>";
    // Targets are relative to the folder of the part that owns them, so this one resolves to
    // ppt/slideLayouts/slideLayout1.xml.
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}});
    parts["ppt/slideLayouts/slideLayout1.xml"] =
        std::string("<p:sldLayout") + kNs +
        "><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id='2' name='Title'/><p:cNvSpPr/>"
        "<p:nvPr><p:ph type='title'/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x='914400' y='457200'/>"
        "<a:ext cx='7315200' cy='1143000'/></a:xfrm></p:spPr></p:sp></p:spTree></p:cSld></p:sldLayout>";
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] =
        rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}});
    parts["ppt/slideMasters/slideMaster1.xml"] =
        std::string("<p:sldMaster") + kNs +
        "><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val='102030'/></a:solidFill></p:bgPr></p:bg>"
        "<p:spTree></p:spTree></p:cSld><p:clrMap bg1='lt1' tx1='dk1' bg2='lt2' tx2='dk2'/>"
        "<p:txStyles><p:titleStyle><a:lvl1pPr algn='ctr'><a:defRPr sz='4400'/></a:lvl1pPr></p:titleStyle>"
        "<p:bodyStyle><a:lvl1pPr><a:defRPr sz='3200'/></a:lvl1pPr></p:bodyStyle></p:txStyles></p:sldMaster>";
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels({{"rId1", "theme", "../theme/theme1.xml"}});
    // SlideAnimationImportTest expects accent1 to be 4F81BD; changing it here breaks the colour
    // test there.
    parts["ppt/theme/theme1.xml"] =
        "<a:theme xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:themeElements>"
        "<a:clrScheme name='t'><a:dk1><a:srgbClr val='000000'/></a:dk1><a:lt1><a:srgbClr val='FFFFFF'/></a:lt1>"
        "<a:dk2><a:srgbClr val='1F497D'/></a:dk2><a:lt2><a:srgbClr val='EEECE1'/></a:lt2>"
        "<a:accent1><a:srgbClr val='4F81BD'/></a:accent1><a:accent2><a:srgbClr val='C0504D'/></a:accent2>"
        "<a:accent3><a:srgbClr val='9BBB59'/></a:accent3><a:accent4><a:srgbClr val='8064A2'/></a:accent4>"
        "<a:accent5><a:srgbClr val='4BACC6'/></a:accent5><a:accent6><a:srgbClr val='F79646'/></a:accent6>"
        "<a:hlink><a:srgbClr val='0000FF'/></a:hlink><a:folHlink><a:srgbClr val='800080'/></a:folHlink>"
        "</a:clrScheme></a:themeElements></a:theme>";
  }
  ~PptxTestDeck() {
    if (!m_path.empty()) std::remove(m_path.c_str());
  }

  // Writes the package; its path. A package written before by this deck is
  // removed first (the deck removes only its latest).
  const std::string& write(const std::string& name) {
    if (!m_path.empty()) std::remove(m_path.c_str());
    // The map hands its entries over sorted by name. Among the constructor's names '[' sorts
    // before '_' and 'p', so [Content_Types].xml comes first.
    DocxTestEntries entries(parts.begin(), parts.end());
    const std::string bytes = DocxStoredZip(entries);
    m_path = PptxTestTempPath(name);
    FILE* out = std::fopen(m_path.c_str(), "wb");
    // When the file can't be opened the path is returned all the same, and the failure shows up
    // only when the test's reader opens it.
    if (out != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return m_path;
  }

  struct Rel {
    const char* id;
    const char* type;
    const char* target;
  };
  // Turns {"rId2", "slide", "slides/slide1.xml"} into one Relationship element. Nothing is
  // escaped, so ids and targets must not contain quotes or markup.
  static std::string rels(std::initializer_list<Rel> list) {
    std::string s = "<?xml version='1.0'?><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    for (const Rel& r : list) {
      s += std::string("<Relationship Id='") + r.id + "' Type='" + kRel + r.type + "' Target='" + r.target + "'/>";
    }
    return s + "</Relationships>";
  }

  // Keyed by the path inside the package without a leading slash, unlike PartName in the content
  // types.
  std::map<std::string, std::string> parts;

 private:
  std::string m_path;
};
