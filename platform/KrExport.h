// Marks the names the shared library exports to the host. Everything else is
// built with hidden visibility and stays inside libtaveloexternel.so.
#pragma once

#ifdef __cplusplus
#define KR_EXTERN_C extern "C"
#define KR_BEGIN_C extern "C" {
#define KR_END_C }
#else
#define KR_EXTERN_C
#define KR_BEGIN_C
#define KR_END_C
#endif

#define KR_EXPORT KR_EXTERN_C __attribute__((visibility("default")))
#define KR_EXPORT_ATTR __attribute__((visibility("default")))
