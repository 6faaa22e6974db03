// The build's word size as the product names it: the Version text, the About box and the DLL's
// version resource all say "32 bit" or "64 bit" from here. Plain macros, because the resource
// compiler reads this file too; both compilers define _WIN64 or __LP64__ for 64-bit targets.
#ifndef PV_AUTOMATION_WORDSIZE_H
#define PV_AUTOMATION_WORDSIZE_H

#if defined(_WIN64) || defined(__LP64__)
#define PV_WORD_SIZE_TEXT "64 bit"
#else
#define PV_WORD_SIZE_TEXT "32 bit"
#endif

#endif
