// The sheet-engine helpers kept with the charts: pointer item sets, the
// sheet-object name record, the word-and-bytes value, the buffer lists and
// the alignment handler of the XLSX style reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "sheet/import/XlsxAlignmentHandler.h"
#include "sheet/book/xlsCellFormat.h"
#include "xml_parser/XmlReader.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/model/xlsSheetHelpers.h"

namespace {

class Item : public MouserItem {
 public:
  Item(bool takes, int32_t pressAnswer, int32_t releaseAnswer)
      : takes_(takes), pressAnswer_(pressAnswer), releaseAnswer_(releaseAnswer) {}
  bool accepts(const MouserEvent&) const override { return takes_; }
  // The base method still runs, but its answer is dropped for the one given to the constructor, so
  // a test decides whether the walk over the items goes on.
  int32_t press(const MouserEvent& e) override {
    ++presses;
    MouserItem::press(e);
    return pressAnswer_;
  }
  int32_t release(const MouserEvent& e) override {
    ++releases;
    MouserItem::release(e);
    return releaseAnswer_;
  }
  int presses = 0, releases = 0;

 private:
  bool takes_;
  int32_t pressAnswer_, releaseAnswer_;
};

class Set : public MouserItemSet {
 public:
  Set() : MouserItemSet("ChartMouserItems") {}
  std::vector<int32_t> released;

 protected:
  // Keeps the index of each completed release, so a test can see both which item answered and that
  // nothing was reported when none did.
  void onReleased(const std::vector<MouserItem*>&, int32_t index) override { released.push_back(index); }
};

TEST(SheetHelpersTest, PointerItemSets) {
  // The set is given the addresses of these locals, so they are declared before it and outlive it.
  Item refuses(false, 1, 1), first(true, 0, 0), second(true, 5, 7), third(true, 9, 9);
  Set set;
  MouserEvent e;
  EXPECT_EQ(set.dispatchPress(e), 0);  // an empty set
  set.add(&refuses);
  set.add(&first);
  set.add(&second);
  set.add(&third);
  // The first accepting item answers 0: the next one runs and ends the walk.
  EXPECT_EQ(set.dispatchPress(e), 5);
  EXPECT_EQ(refuses.presses, 0);
  EXPECT_EQ(first.presses, 1);
  EXPECT_EQ(second.presses, 1);
  EXPECT_EQ(third.presses, 0);
  EXPECT_EQ(first.active, 0);
  EXPECT_EQ(second.active, 1);
  EXPECT_EQ(second.pressed, 1);
  EXPECT_EQ(set.dispatchRelease(e), 7);
  ASSERT_EQ(set.released.size(), 1u);
  // The index is the position in the order of adding, refusing items included: refuses is 0, first
  // is 1, second is 2.
  EXPECT_EQ(set.released[0], 2);
  EXPECT_EQ(second.active, 0);
  EXPECT_EQ(second.pressed, 0);
  // The 1 means that some item accepts and is not a position. The mark ends up on third, the last
  // accepting item, and not on first.
  EXPECT_EQ(set.markAccepting(e), 1);
  EXPECT_EQ(third.active, 1);
  EXPECT_EQ(first.active, 0);

  // A release no item answers: 0 and no completion.
  Item quiet(true, 0, 0);
  Set other;
  other.add(&refuses);
  other.add(&quiet);
  EXPECT_EQ(other.dispatchRelease(e), 0);
  EXPECT_TRUE(other.released.empty());
  Set none;
  none.add(&refuses);
  EXPECT_EQ(none.markAccepting(e), 0);
  none.setActive(5, 1);  // out of range: nothing
}

TEST(SheetHelpersTest, NamesPairsAndBuffers) {
  // Declared first so that it is destroyed last, after the records and buffers below.
  SheetEngineHeap heap;
  SheetObjNameRecord a, b;
  a.setText(KrString("Chart 1"));
  b.copyFrom(&a, nullptr);
  EXPECT_TRUE(b.text == "Chart 1");
  // Copying a record onto itself must keep the text, so the old text cannot be dropped before the
  // source is read.
  b.copyFrom(&b, nullptr);
  EXPECT_TRUE(b.text == "Chart 1");

  // r has the same word as p but its bytes swapped, so equality has to respect their order.
  xlsWordBytePair p{7, 1, 2}, q{7, 1, 2}, r{7, 2, 1};
  EXPECT_TRUE(p.equals(q));
  EXPECT_FALSE(p.equals(r));
  r.assign(p);
  EXPECT_TRUE(r.equals(p));
  r.clear();
  EXPECT_EQ(r.word, 0);
  EXPECT_FALSE(r.equals(p));

  std::vector<xlsFrameBuffer> list(3);
  for (xlsFrameBuffer& f : list) {
    f.buffer = KrMalloc(16);
    f.count = 16;
  }
  // Frees the buffer but leaves the entry in the vector, with null and 0 in its fields. That is
  // what lets a second call, and destroyAll after it, meet the same entry again without freeing
  // twice.
  xlsFrameBuffer* same = xlsFrameBufferList::destroyEntry(&list[1]);
  EXPECT_EQ(same, &list[1]);
  EXPECT_EQ(list[1].buffer, nullptr);
  EXPECT_EQ(list[1].count, 0);
  EXPECT_EQ(xlsFrameBufferList::destroyEntry(&list[1]), &list[1]);  // twice: nothing more
  xlsFrameBufferList::destroyAll(&list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(xlsFrameBufferList::destroyEntry(nullptr), nullptr);
}

// A cell-format reader as the style reader is one: each xf makes a format,
// its alignment and protection elements go to the alignment handler.
class FormatReader : public XmlHandler, public XlsxAlignmentOwner {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const std::string name = f->element->name;
    if (name == "cellXfs") return 1;
    if (name == "xf") {
      formats.push_back(std::make_unique<xlsCellFormat>());
      // Starting values that differ from 0, so the cases can tell an attribute that was absent
      // (vAlign 2, locked 1) from one that was read as 0.
      formats.back()->vAlign = 2;
      formats.back()->locked = 1;
      return 1;
    }
    if ((name == "alignment" || name == "protection") && !formats.empty()) {
      XlsxAlignmentHandler* h = XlsxAlignmentHandler::install(&handler, this, f);
      // A null goes into the list when install did not bind the handler to the frame, which then
      // fails the comparison at the end of the test.
      installed.push_back(f->binding.handler == h ? h : nullptr);
      return 1;
    }
    f->flags |= kXmlSkip;
    return 1;
  }
  // Gives the format of the xf opened last. One handler serves every xf, so the target has to be
  // asked for anew and not kept from the first element.
  xlsCellFormat* alignmentTarget() override { return formats.empty() ? nullptr : formats.back().get(); }
  std::vector<std::unique_ptr<xlsCellFormat>> formats;
  std::unique_ptr<XlsxAlignmentHandler> handler;
  std::vector<XlsxAlignmentHandler*> installed;
};

TEST(SheetHelpersTest, AlignmentHandlerReadsAlignmentAndProtection) {
  SheetEngineHeap heap;
  struct Case {
    const char* xf;  // the content of one xf
    uint16_t hAlign, vAlign, rotation, indent, order;
    uint8_t wrap, locked, hidden;
  };
  const Case cases[] = {
      {"", 0, 2, 0, 0, 0, 0, 1, 0},
      {"<alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\" textRotation=\"90\"/>", 2, 0, 90, 0, 0, 1,
       1, 0},
      {"<alignment horizontal=\"distributed\" vertical=\"center\" indent=\"3\" readingOrder=\"2\"/>", 7, 1, 0, 3, 2,
       0, 1, 0},
      {"<alignment textRotation=\"255\" wrapText=\"false\"/>", 0, 2, 255, 0, 0, 0, 1, 0},
      // Values out of their ranges read as absent.
      {"<alignment horizontal=\"sideways\" textRotation=\"181\" indent=\"251\" readingOrder=\"3\"/>", 0, 2, 0, 0, 0,
       0, 1, 0},
      {"<alignment textRotation=\"-5\" indent=\"-1\"/>", 0, 2, 0, 0, 0, 0, 1, 0},
      {"<protection locked=\"0\" hidden=\"1\"/>", 0, 2, 0, 0, 0, 0, 0, 1},
      // Both elements of one format, and children the handler does not read.
      {"<alignment horizontal=\"right\"><x horizontal=\"left\"/></alignment><protection locked=\"false\"/>", 3, 2,
       0, 0, 0, 0, 0, 0},
  };
  std::string xml = "<cellXfs>";
  // One xf for each case, in table order, so formats[i] belongs to cases[i]; the size check after
  // parsing guards that pairing.
  for (const Case& c : cases) xml += std::string("<xf>") + c.xf + "</xf>";
  xml += "</cellXfs>";
  FormatReader reader;
  XmlReader context;
  XmlReader::reset(&context);
  KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
  XmlHandlerBinding binding = {&reader, 0, 0};
  ASSERT_TRUE(XmlReader::parse(&stream, &binding, &context));
  XmlReader::release(&context);
  ASSERT_EQ(reader.formats.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < reader.formats.size(); ++i) {
    const Case& c = cases[i];
    const xlsCellFormat& f = *reader.formats[i];
    SCOPED_TRACE(c.xf);
    EXPECT_EQ(f.hAlign, c.hAlign);
    EXPECT_EQ(f.vAlign, c.vAlign);
    // The three words hold the rotation, the indent and the reading order. A rotation of 255 is
    // kept although 181 is refused, so the accepted values are not one unbroken range.
    EXPECT_EQ(f.alignWord1, c.rotation);
    EXPECT_EQ(f.alignWord2, c.indent);
    EXPECT_EQ(f.alignWord3, c.order);
    EXPECT_EQ(f.wrap, c.wrap);
    EXPECT_EQ(f.locked, c.locked);
    EXPECT_EQ(f.hidden, c.hidden);
  }
  // One handler, made for the first element, bound to its owner and
  // installed for every later one.
  ASSERT_TRUE(reader.handler != nullptr);
  EXPECT_EQ(reader.handler->owner(), &reader);
  // Six cases hold one alignment or protection element, the last holds two and the first none: 6 +
  // 2 = 8. The nested x element adds nothing.
  ASSERT_EQ(reader.installed.size(), 8u);
  for (XlsxAlignmentHandler* h : reader.installed) EXPECT_EQ(h, reader.handler.get());
}

TEST(SheetHelpersTest, AlignmentHandlerWithoutAFormatChangesNothing) {
  struct NoFormat : XlsxAlignmentOwner {
    xlsCellFormat* alignmentTarget() override { return nullptr; }
  } owner;
  std::unique_ptr<XlsxAlignmentHandler> slot;
  const char* attributes[] = {"horizontal", "center", nullptr};
  XmlElementInfo element = {"alignment", attributes, nullptr, 0};
  // The frame starts with no handler and no flags, so whatever the checks find there was put in by
  // install.
  XmlCallbackFrame frame = {&element, 0, nullptr, {nullptr, 7, 7}};
  XlsxAlignmentHandler* h = XlsxAlignmentHandler::install(&slot, &owner, &frame);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(frame.binding.handler, h);
  // Even when the owner has no format, the handler is made and bound, and the frame is marked to
  // be skipped.
  EXPECT_EQ(frame.flags & kXmlSkip, kXmlSkip);
  // Without a frame there is nothing to bind, but the handler already in the slot is still
  // returned. Without a slot there is nowhere to keep one, and the answer is null.
  EXPECT_EQ(XlsxAlignmentHandler::install(&slot, &owner, nullptr), h);
  EXPECT_EQ(XlsxAlignmentHandler::install(nullptr, &owner, &frame), nullptr);
}

}  // namespace
