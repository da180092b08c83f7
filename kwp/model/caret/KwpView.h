// The view object lives in kwp/view/; this path stays for its many callers.
#pragma once

#include "kwp/view/KwpView.h"
