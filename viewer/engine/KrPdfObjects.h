// The engine's PDF objects at teardown: the PDF viewer object and an export
// target still present (an export that never ended) are destroyed and their
// context slots cleared.
#pragma once

void KrReleasePdfObjects();
