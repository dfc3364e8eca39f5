/* Control interface of the simulated host, used by h33host (and by tests)
 * to set up what the host reports and answers, and to read back what the
 * plug-ins showed.  Plug-ins never call these.
 *
 * The functions live in libufun (sim_*) unless marked [ui], in which case
 * they live in libugopenint.  Every setter copies its texts. */
#ifndef H33_SIM_CONTROL_H
#define H33_SIM_CONTROL_H

#include <stddef.h>

#include "../host/host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forget every setting, MOM variable, listing text and answer. */
UFUN_API void sim_reset(void);

/* Application module reported by UF_ask_application_module (default 16). */
UFUN_API void sim_set_module(int module_id);

/* Host environment variable, looked up before the process environment. */
UFUN_API int sim_set_env(const char *name, const char *value);

/* Make the next UF_initialize fail with a host status (tests of the
 * entries' failure paths); 0 restores success. */
UFUN_API void sim_fail_initialize(int status);

/* ---- MOM store ----------------------------------------------------------
 * With Tcl the store is the interpreter returned by sim_tcl_interp();
 * without Tcl it is a plain map with the same semantics. */
UFUN_API int sim_mom_set_text(const char *name, const char *value);
UFUN_API int sim_mom_set_array(const char *name, int count, const double *values);
/* Every variable as a Tcl script: `set mom_NAME {TEXT}` and
 * `set mom_NAME(I) V`, one per line, sorted by name. 0 on success. */
UFUN_API int sim_mom_write_script(const char *path);
/* The parameter text that ufusr receives for the current MOM session. */
UFUN_API char *sim_mom_param(void);
/* The Tcl interpreter behind the store (a Tcl_Interp *), NULL without Tcl. */
UFUN_API void *sim_tcl_interp(void);

/* ---- What the user sees ---------------------------------------------------
 * The listing is printed on standard output as it is written, the
 * transcript (boxes, notes, status line, system log) on standard error.
 * Unless raw, texts are converted from Windows-1251 to UTF-8 for printing;
 * the files of sim_set_listing_file / sim_set_transcript_file keep the raw
 * bytes of the listing and receive the printed transcript. */
UFUN_API void sim_set_raw(int raw);
UFUN_API int sim_set_listing_file(const char *path);
UFUN_API int sim_set_transcript_file(const char *path);
/* Whether the outputs took everything written to them: for the listing
 * file, the transcript file or standard output (SIM_OUTPUT_...), the
 * system's error number (errno) of its first write that failed, 0 when
 * none did.  A file set anew starts at 0. */
#define SIM_OUTPUT_LISTING_FILE 0
#define SIM_OUTPUT_TRANSCRIPT_FILE 1
#define SIM_OUTPUT_STANDARD_OUTPUT 2
UFUN_API int sim_output_error(int which);
/* Closes the listing and transcript files and flushes standard output,
 * a failure of either counted as a failed write of sim_output_error. */
UFUN_API void sim_close_output_files(void);
/* Status lines ("[status] ...") and system-log lines ("[syslog] ...")
 * reach standard error only when verbose; the transcript file always has
 * them. */
UFUN_API void sim_set_verbose(int verbose);
/* Writes one transcript line ("[kind] text\n"), converted unless raw. */
UFUN_API void sim_transcript(const char *kind, const char *text);
/* Writes a dialog's question to the user at the terminal (standard error,
 * no line end added), converted unless raw, as every other text is. */
UFUN_API void sim_prompt(const char *text);
/* Keep only the last `bytes` bytes (at least) of the listing in memory
 * instead of all of it (0, the default); the listing is still printed and
 * copied whole as it is written. */
UFUN_API void sim_keep_listing_tail(size_t bytes);
/* The raw bytes written to the listing window so far (its kept tail when
 * capped). */
UFUN_API const char *sim_listing_text(size_t *length);
/* From now on, keep the last text written to the listing window in one
 * call whose UTF-8 form holds `marker` (a UTF-8 text; NULL stops it), so
 * that a closing line is found however long the listing after it. */
UFUN_API void sim_watch_listing(const char *marker);
/* That text in UTF-8, "" when none was written. */
UFUN_API const char *sim_watched_listing_text(void);
/* Windows-1251 text to UTF-8 into a buffer of `capacity` bytes (always
 * terminated, cut on a whole character); returns the length written. */
UFUN_API size_t sim_cp1251_to_utf8(const char *text, char *out, size_t capacity);

/* ---- Answers of the dialogs [ui] ----------------------------------------
 * Without an answer a dialog prompts when standard input is a terminal and
 * is cancelled otherwise. */
UGOPENINT_API int sim_set_filebox_answer(const char *path);
UGOPENINT_API void sim_set_filebox_cancel(void);
UGOPENINT_API void sim_set_menu_answer(int count, const double *values);
UGOPENINT_API void sim_set_menu_cancel(void);
/* Action file that drives every styler dialog. */
UGOPENINT_API int sim_set_dialog_actions(const char *path);
/* One more action file, for the dialog after those of the files already
 * given: the dialogs take the files in order, and every dialog after the
 * last file takes the last. */
UGOPENINT_API int sim_add_dialog_actions(const char *path);
/* Reads the action file at `path` as the dialog will, performing nothing:
 * 0 when every line can be performed, 1 at the first that cannot: longer
 * than 65536 bytes, UTF-16 text, or an unknown action (then
 * sim_dialog_actions_problem names the file and the line).  A UTF-8
 * byte-order mark at the start is skipped.  Anything but a regular file
 * gives 0: it is read once, by the dialog. */
UGOPENINT_API int sim_check_dialog_actions(const char *path);
/* "FILE: line N is longer than 65536 bytes", "FILE: line N is UTF-16 text
 * (...)" or "FILE: line N: unknown action "WORD" (...)" for the first such
 * line a check or a dialog met since the actions were set, else NULL.  A
 * dialog that meets one stops reading and is cancelled. */
UGOPENINT_API const char *sim_dialog_actions_problem(void);
UGOPENINT_API void sim_reset_ui(void);

#ifdef __cplusplus
}
#endif

#endif
