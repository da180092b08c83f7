// The chart reader has no tags to register yet.
#include "sheet/ChartTagTable.h"

ChartTagTable::ChartTagTable(KrEngineContext*) {}
