/* --mom-trace DIR: the MOM variables before and after every plug-in call
 * of the run, each dump a Tcl script as --mom-out writes it. */
#ifndef H33_MOM_TRACE_H
#define H33_MOM_TRACE_H

#include <string>

/* Traces the calls into the existing folder `dir`; false with *error when
 * it is not one. */
bool start_mom_trace(const std::string &dir, std::string *error);

/* Writes DIR/NNN-NAME-WHEN.tcl (NNN the call's number from 001, counted
 * at "before"; NAME the plug-in's file name without its folder and
 * suffix).  Nothing without a trace; a dump that cannot be written is kept
 * for mom_trace_problem and the run goes on. */
void trace_mom(const std::string &plugin_path, const char *when);

/* "cannot write --mom-trace PATH: REASON" for the first dump that could
 * not be written, else NULL. */
const char *mom_trace_problem(void);

#endif
