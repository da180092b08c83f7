// Where slide placeholders take their prompt texts from: the host's
// resource strings, installed by the event core when the engine starts.
#pragma once

#include <cstdint>

// Writes the host's string for a resource id into buffer (capacity UTF-16
// units) and answers its length; below 1 when the host has none.
using KwpPromptStringFn = int32_t (*)(int32_t id, uint16_t* buffer, int32_t capacity);

// Null: the built-in English prompts only.
void KwpSetPromptStringSource(KwpPromptStringFn source);
