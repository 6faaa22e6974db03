// PLOTVANE_API marks what libplotvane exports. A shared libplotvane is built with every other
// symbol hidden; a static one (PLOTVANE_STATIC, set by the package) exports nothing specially.
#pragma once

#if defined(PLOTVANE_STATIC)
#define PLOTVANE_API
#elif defined(_WIN32)
#if defined(PLOTVANE_BUILDING)
#define PLOTVANE_API __declspec(dllexport)
#else
#define PLOTVANE_API __declspec(dllimport)
#endif
#else
#define PLOTVANE_API __attribute__((visibility("default")))
#endif
