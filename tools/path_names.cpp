/*
 * Takes path strings apart and joins them as text alone, without asking the file system;
 * is_path_separator decides for both other functions where a folder's name ends.
 */
#include "path_names.h"

bool is_path_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

std::string file_stem(const std::string &path)
{
    size_t cut = path.size();
    // A path that ends in a separator stops this loop at once, which gives an empty stem.
    while (cut > 0 && !is_path_separator(path[cut - 1]))
        --cut;
    std::string file = path.substr(cut);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string join_path(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && is_path_separator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}
