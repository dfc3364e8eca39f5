/* Names taken apart and put together the way h33host's platform spells
 * paths: '/' everywhere, and on Windows '\' and a drive's ':' too. */
#ifndef H33_PATH_NAMES_H
#define H33_PATH_NAMES_H

#include <string>

/* True when c ends a folder's name in a path. */
bool is_path_separator(char c);

/* The file name of path without its folders and its last extension:
 * "sub/part.a.ptp" -> "part.a"; a name that is all extension (".ptp")
 * keeps it. */
std::string file_stem(const std::string &path);

/* folder + "/" + name, without a second separator when folder ends in
 * one. */
std::string join_path(const std::string &folder, const std::string &name);

#endif
