/* The format of a report file, told by the extension of its path.  Header
 * only, standard library only: valtor writes by it and h33host refuses a
 * --report by it before the run. */
#ifndef H33_REPORT_FORMAT_H
#define H33_REPORT_FORMAT_H

#include <string>

/* The formats by extension. */
enum report_format { format_unknown, format_json, format_csv, format_html };

/* The extensions a report path may end in, as a user reads them. */
constexpr const char report_extensions_text[] = ".json, .csv, .html";

/* The extension of a path, in lower case, with its point; "" without. */
inline std::string report_extension_of(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot);
    for (char &c : extension)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return extension;
}

/* The format a report path asks for; format_unknown for any other
 * extension. */
inline report_format report_format_of(const std::string &path)
{
    std::string extension = report_extension_of(path);
    if (extension == ".json")
        return format_json;
    if (extension == ".csv")
        return format_csv;
    if (extension == ".html")
        return format_html;
    return format_unknown;
}

#endif
