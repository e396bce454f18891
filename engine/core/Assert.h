#pragma once
#include <cstdio>
#include <cstdlib>

/// A broken invariant is a programmer error: fatal in every build, with file and line.
#define SW_ASSERT(cond, msg)                                                                      \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, \
                         msg);                                                                    \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)
