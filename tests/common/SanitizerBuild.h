#pragma once

// MIVO_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer (and so LeakSanitizer), else 0;
// MIVO_THREAD_SANITIZER likewise for ThreadSanitizer. GCC defines __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__; clang answers __has_feature(address_sanitizer) and (thread_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define MIVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIVO_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef MIVO_ADDRESS_SANITIZER
#define MIVO_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define MIVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MIVO_THREAD_SANITIZER 1
#endif
#endif
#ifndef MIVO_THREAD_SANITIZER
#define MIVO_THREAD_SANITIZER 0
#endif
