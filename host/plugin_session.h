/* What both plug-ins do first in a call from a post: report a failing
 * host status, take the interpreter and the MOM handle from ufusr's
 * parameter, and keep their numbers free of the host's locale.  Compiled
 * into each plug-in (host/plugin_session.cpp). */
#ifndef H33_PLUGIN_SESSION_H
#define H33_PLUGIN_SESSION_H

#include "uf_core.h"

#if !defined(_WIN32)
#include <locale.h>
#endif

/* The locale of the calling thread's numbers before a call switched them
 * to the "C" locale. */
struct c_numbers_scope {
#if defined(_WIN32)
    char previous[128]; /* the process's LC_NUMERIC name, "" when it was "C" already */
#else
    locale_t c_locale; /* the thread's locale with "C" numbers, in use; (locale_t)0: none made */
    locale_t previous; /* the thread's locale before */
#endif
};

/* The plug-in formats and reads its numbers as printf and scanf do in the
 * "C" locale (a point before the decimals), whatever locale the host
 * process has set, from begin_c_numbers to end_c_numbers (at the start and
 * the end of ufusr), which gives the previous locale back.  Elsewhere than
 * Windows only the calling thread's locale changes (uselocale); msvcrt has
 * no locale of a thread, so on Windows the process's LC_NUMERIC is "C"
 * for the call. */
void begin_c_numbers(c_numbers_scope *scope);
void end_c_numbers(c_numbers_scope *scope);

/* Nothing for status 0; otherwise the status's host text, or "host status
 * N" when the host has none to give, on the status line and on the
 * standard error stream. */
void report_status(int status);

/* Capacity of the subject named after a status's text, terminator
 * included; a longer subject is cut. */
constexpr int subject_size = 128;
/* As report_status, the text followed by ": " and `subject` (what the
 * status is about, such as "mom_valtor_param(4)"); NULL names nothing. */
void report_status_of(int status, const char *subject);

/* The most elements readable_elements probes. */
constexpr int max_probed_elements = 16;
/* How many of the elements 0 .. count-1 of the MOM double array `name`
 * can be read from the first on (at most max_probed_elements): count when
 * the whole array reads, else the index of the first element that does
 * not. */
int readable_elements(UF_MOM_id_t mom, const char *name, int count);

/* Asks the host for the interpreter and then the MOM handle that `param`
 * names.  0 with *mom set; otherwise the failing host status, reported
 * (report_status) and shown in an acknowledged box with its message,
 * which *failure names for the caller's own log. */
int ask_mom_session(char *param, UF_MOM_id_t *mom, const char **failure);

#endif
