/* What both plug-ins do first in a call from a post: report a failing
 * host status, and take the interpreter and the MOM handle from ufusr's
 * parameter.  Compiled into each plug-in (host/plugin_session.cpp). */
#ifndef H33_PLUGIN_SESSION_H
#define H33_PLUGIN_SESSION_H

#include "uf_core.h"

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
