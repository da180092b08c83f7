// The view object holds nothing until the word-processor view exists.
#include "kwp/KwpViewState.h"

KwpViewState::KwpViewState() = default;

KwpViewState::~KwpViewState() = default;
