// DrawingML shape properties carried inside binary chart records, read by
// the chart-part reader's shape-properties handler.
#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/XlsChartReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

namespace {

// Hands the first a:spPr of the fragment to the shape properties handler.
class FragmentHandler : public XmlHandler {
 public:
  FragmentHandler(xlsChartModel* chart, xlsFillFormat* fill, xlsLineFormat* line)
      : chart_(chart), fill_(fill), line_(line) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    // Only the first spPr opens the shape properties; once shape_ is filled, a further spPr takes
    // the skip below like any other element.
    if (!shape_ && std::strcmp(local, "spPr") == 0) {
      XlsxChartHandler::beginShapeProps(frame, &shape_, chart_, fill_, line_);
      // Has to follow beginShapeProps, which fills shape_; the setting makes a sysDash line read
      // as style 5.
      shape_->useBinaryDashes();
      return 1;
    }
    frame->flags |= kXmlSkip;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame*) override { return 0; }
  // Both queries answer false as long as no spPr has been met, because shape_ is still null then.
  bool sawFill() const { return shape_ && shape_->sawFill(); }
  bool sawLineStyle() const { return shape_ && shape_->sawLineStyle(); }

 private:
  xlsChartModel* chart_;
  xlsFillFormat* fill_;
  xlsLineFormat* line_;
  std::unique_ptr<ChartShapeProps> shape_;
};

}  // namespace

int32_t ParseDrawingMlLineProps(xlsChartModel* chart, const uint8_t* bytes, int32_t length, xlsFillFormat* fill,
                                xlsLineFormat* line, bool* sawFill, bool* sawLineStyle) {
  // Returning 0 means parsing never began and the two out flags were not written; a parse that
  // breaks off midway still ends in 1.
  if (bytes == nullptr || length < 1) return 0;
  XmlReader* context = new (std::nothrow) XmlReader();
  if (context == nullptr) return 0;
  XmlReader::reset(context);
  KrMemStream stream(const_cast<uint8_t*>(bytes), length);
  FragmentHandler handler(chart, fill, line);
  XmlHandlerBinding binding = {&handler, 0, 0};
  try {
    XmlReader::parse(&stream, &binding, context);
  } catch (...) {
    // What was read before the fault stays.
  }
  // The stream is a local of this function, so the context drops its pointer to it before being
  // released.
  context->stream = nullptr;
  XmlReader::release(context);
  delete context;
  // Read from the handler, which owns the shape properties, so the context may already be gone.
  if (sawFill != nullptr) *sawFill = handler.sawFill();
  if (sawLineStyle != nullptr) *sawLineStyle = handler.sawLineStyle();
  return 1;
}
