/* Loading a plug-in and calling its entry as the host does. */
#ifndef H33_PLUGIN_LOADER_H
#define H33_PLUGIN_LOADER_H

#include <string>

/* A path (anything with a directory separator) is kept as it is; a bare
 * NAME is the plug-in NAME.so (NAME.dll) beside h33host (the build tree),
 * else the one in H33_PLUGIN_DIR from h33host's folder (an installed tree:
 * ../lib/h33, on Windows ../post); the first when neither exists. */
std::string resolve_plugin_path(const std::string &name);

/* Loads the plug-in at `path`, calls `entry` (a ufusr) once with the MOM
 * session's parameter, then unloads it when ufusr_ask_unload answers 1;
 * with --mom-trace the MOM variables are dumped before and after.
 * Returns true after the call; false with *error when the plug-in is
 * missing, cannot be loaded or has no such entry. */
bool call_plugin(const std::string &path, const char *entry, std::string *error);

#endif
