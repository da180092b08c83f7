// The chart frames of word-processor documents and presentations paint
// through the sheet chart drawing: the hooks installed at start-up.
#pragma once

void ViewerInstallDocumentCharts();
