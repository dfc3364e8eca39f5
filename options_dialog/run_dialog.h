/* One run of the options dialog between the post's MOM variables. */
#ifndef H33_KESVAN_RUN_DIALOG_H
#define H33_KESVAN_RUN_DIALOG_H

/* Reads the options, runs the dialog, writes the options back.  -1 when
 * the dialog cannot be created, otherwise 0 (also after an early stop). */
int run_dialog(char *param);

#endif
