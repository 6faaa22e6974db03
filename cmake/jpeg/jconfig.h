/* libjpeg configuration for the Windows build (MinGW-w64): 8-bit samples, the libjpeg 6b API
   (as Debian's libjpeg62-turbo), memory source and destination, no arithmetic coding. */
#define JPEG_LIB_VERSION 62
#define LIBJPEG_TURBO_VERSION 1.4.80
#define LIBJPEG_TURBO_VERSION_NUMBER 1004080
#define MEM_SRCDST_SUPPORTED
#define BITS_IN_JSAMPLE 8
#define HAVE_PROTOTYPES
#define HAVE_UNSIGNED_CHAR
#define HAVE_UNSIGNED_SHORT
#define HAVE_STDDEF_H
#define HAVE_STDLIB_H
#undef NEED_BSD_STRINGS
#undef NEED_SYS_TYPES_H
#undef NEED_FAR_POINTERS
#undef NEED_SHORT_EXTERNAL_NAMES
#undef INCOMPLETE_TYPES_BROKEN
#ifdef JPEG_INTERNALS
#undef RIGHT_SHIFT_IS_UNSIGNED
#endif
