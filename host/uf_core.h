/* Host core library (libufun): initialisation, MOM variables, host
 * environment, listing window, system log, failure texts.
 *
 * Every operation that returns int returns a host status: 0 for success,
 * any other value is a failure code whose text UF_get_fail_message gives.
 * Texts that the host hands out through a `char **` are allocated by the
 * host and released by the caller with UF_free, unless stated otherwise. */
#ifndef H33_UF_CORE_H
#define H33_UF_CORE_H

#include "host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Application module reported while the host is in machining (CAM). */
#define UF_APP_CAM 16

/* Capacity of the buffer UF_get_fail_message fills, terminator included. */
#define UF_FAIL_MESSAGE_SIZE 133

/* Handle of the post's MOM session, obtained from the ufusr parameter. */
typedef struct uf_mom_session *UF_MOM_id_t;

UFUN_API int UF_initialize(void);
UFUN_API int UF_terminate(void);

/* The text of `status`, always terminated, cut to fit the buffer. */
UFUN_API int UF_get_fail_message(int status, char message[UF_FAIL_MESSAGE_SIZE]);

UFUN_API int UF_ask_application_module(int *module_id);

/* Releases a text (or any block) that the host allocated. NULL is ignored. */
UFUN_API void UF_free(void *data);

/* ---- MOM variables --------------------------------------------------
 * A variable "NAME" is the post's variable mom_NAME.  The parameter is the
 * opaque text that the host passed to ufusr. */
UFUN_API int UF_MOM_ask_interp_from_param(char *param, void **interp);
UFUN_API int UF_MOM_ask_mom(char *param, UF_MOM_id_t *mom);

/* *value receives a host-allocated copy of the text, or NULL when the
 * variable does not exist (an empty text is a value).  The status is 0 in
 * both cases; a non-zero status means the store could not be asked. */
UFUN_API int UF_MOM_ask_string(UF_MOM_id_t mom, const char *name, char **value);

/* Reads elements 0 .. count-1 of the double array mom_NAME.  Fails (and
 * leaves `values` untouched) when any element is missing or not a number. */
UFUN_API int UF_MOM_ask_double_array(UF_MOM_id_t mom, const char *name, int count, double *values);

UFUN_API int UF_MOM_set_string(UF_MOM_id_t mom, const char *name, const char *value);
UFUN_API int UF_MOM_set_int(UF_MOM_id_t mom, const char *name, int value);
UFUN_API int UF_MOM_set_double(UF_MOM_id_t mom, const char *name, double value);
UFUN_API int UF_MOM_set_double_array(UF_MOM_id_t mom, const char *name, int count,
                                     const double *values);

/* ---- Host environment -------------------------------------------------
 * *value receives the host's value of the variable (host-owned, valid until
 * the next call, not released by the caller), or NULL when undefined. */
UFUN_API int UF_translate_variable(const char *name, char **value);

/* *release receives a host-allocated text, released with UF_free. */
UFUN_API int UF_get_release(char **release);

/* ---- Listing window and system log ------------------------------------ */
UFUN_API int UF_UI_open_listing_window(void);
/* Appends the text unchanged; line breaks only where the text has them. */
UFUN_API int UF_UI_write_listing_window(const char *text);
/* Appends the text to the host's system log; flag is 0. */
UFUN_API int UF_print_syslog(const char *text, int flag);

#ifdef __cplusplus
}
#endif

#endif
