// A chart sheet prints its chart alone on one page: on the page setup's
// default paper upright (unless its own setup says otherwise), fitted to
// that one page, without grid,
// header or footer the sheet does not name, and the chart over the whole
// printed area from A1. Both workbook readers give their chart sheets this.
#pragma once

class xlsPageSetup;
class xlsSheet;
class xlsSheetObj;

// The setup a chart sheet starts from; the file's own settings come on top.
void ChartSheetPageDefaults(xlsPageSetup* setup);
// Places the chart frame over the printed area of the sheet's page, from A1,
// a pixel short of each edge so that the page holds it whole.
void ChartSheetFillPage(xlsSheet* sheet, xlsSheetObj* frame);
// A paper code of a turned sheet (Letter, A3, A4 or A5 rotated, as printer
// drivers write them) becomes its upright paper with the orientation turned,
// so that the page keeps the shape the code gives. Both readers' setups.
void SheetUnrotatePaper(xlsPageSetup* setup);
