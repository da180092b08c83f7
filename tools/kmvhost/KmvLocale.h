// The host's locale as the engine numbers it, from the environment the
// command-line host runs in.
#pragma once

#include <cstdint>

// The engine's locale code for a POSIX locale name ("ko_KR.UTF-8",
// "en_US", "C"): the language before '_', '.' or '@', with the country for
// Chinese (Taiwan and Hong Kong write traditional characters). A language the
// engine has no code for, "C", "POSIX" and an empty or missing name are
// English (0).
uint32_t KmvLocaleCode(const char* posixName);

// The locale the environment gives the program's messages: LC_ALL, else
// LC_MESSAGES, else LANG (the first one set and not empty), as its code.
uint32_t KmvEnvironmentLocale();
