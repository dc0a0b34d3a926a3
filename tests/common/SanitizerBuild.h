#pragma once

// MIVO_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer (and so LeakSanitizer), else 0.
// GCC defines __SANITIZE_ADDRESS__ for it; clang answers __has_feature(address_sanitizer) instead.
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
