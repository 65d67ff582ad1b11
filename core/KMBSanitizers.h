// Which sanitizer watches this build. GCC defines its own macros; clang answers only through
// __has_feature, so both are asked.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KMB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KMB_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define KMB_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KMB_THREAD_SANITIZER 1
#endif
#endif
