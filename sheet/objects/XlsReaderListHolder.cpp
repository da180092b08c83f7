/*
 * Frees the objects in both lists, so an object may be listed only once.
 */
#include "sheet/objects/XlsReaderListHolder.h"

XlsReaderListHolder::~XlsReaderListHolder() {
  for (xlsObj* o : first) delete o;
  for (xlsObj* o : second) delete o;
}
