// ILVEA_SANITIZED is 1 in a build under the address sanitizer, whose own
// memory and slowness the tests must not count against the program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ILVEA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ILVEA_SANITIZED 1
#endif
#endif
#ifndef ILVEA_SANITIZED
#define ILVEA_SANITIZED 0
#endif
