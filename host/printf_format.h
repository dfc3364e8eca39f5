/* The format check of the project's own printf-style functions. */
#ifndef H33_PRINTF_FORMAT_H
#define H33_PRINTF_FORMAT_H

#include <cstdio>

/* H33_PRINTF_FORMAT(FORMAT_ARG, FIRST_VALUE_ARG) after a declaration makes
 * the compiler check its calls against the printf that really formats the
 * text: glibc's on Linux; on Windows mingw-w64's own C99 printf, which its
 * C++ headers select (__USE_MINGW_ANSI_STDIO, where __MINGW_PRINTF_FORMAT
 * is gnu_printf), not msvcrt's, which knows no %zu or %lld. */
#if defined(__MINGW32__)
#define H33_PRINTF_FORMAT(format_arg, first_value_arg)                                             \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_arg, first_value_arg)))
#elif defined(__GNUC__)
#define H33_PRINTF_FORMAT(format_arg, first_value_arg)                                             \
    __attribute__((format(printf, format_arg, first_value_arg)))
#else
#define H33_PRINTF_FORMAT(format_arg, first_value_arg)
#endif

#endif
