// Shared between the settings and the code-page services only.
#pragma once

// The current converter name (kBCodePageCapacity bytes), as getCodePage(0) answers it.
char* BCurrentCodePageBuffer();
