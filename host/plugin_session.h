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

/* Asks the host for the interpreter and then the MOM handle that `param`
 * names.  0 with *mom set; otherwise the failing host status, reported
 * (report_status) and shown in an acknowledged box with its message,
 * which *failure names for the caller's own log. */
int ask_mom_session(char *param, UF_MOM_id_t *mom, const char **failure);

#endif
