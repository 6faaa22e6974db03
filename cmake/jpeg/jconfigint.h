/* libjpeg internal configuration for the Windows build. */
#define BUILD "pv"
#define INLINE inline __attribute__((always_inline))
#define PACKAGE_NAME "libjpeg-turbo"
#define VERSION "1.4.80"
