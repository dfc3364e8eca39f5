/* Loading a plug-in and calling its entry as the host does. */
#ifndef H33_PLUGIN_LOADER_H
#define H33_PLUGIN_LOADER_H

#include <string>

/* Loads plug-in `name`, calls `entry` (a ufusr) once with the MOM
 * session's parameter, then unloads it when ufusr_ask_unload answers 1;
 * with --mom-trace the MOM variables are dumped before and after.
 * `name` is a path (anything with a directory separator), kept as it is,
 * or a bare NAME: the file NAME.so (NAME.dll on Windows; NAME itself when
 * it already ends so) beside h33host (the build tree), else the one in
 * H33_PLUGIN_DIR from h33host's folder (an installed tree: ../lib/h33, on
 * Windows ..\post).  Returns true after the call; false with *error when
 * the plug-in is missing (naming every file looked for), cannot be loaded
 * or has no such entry. */
bool call_plugin(const std::string &name, const char *entry, std::string *error);

/* The locale the process is in while each later plug-in call runs, as a
 * host that sets its user's locale would have it (setlocale(LC_ALL,
 * name)); h33host itself stays in the "C" locale.  False with *error when
 * the system has no such locale.  "" (the start) calls in "C". */
bool set_host_locale(const std::string &name, std::string *error);

#endif
