/* The MOM variables as a Tcl script that a post (or tclsh) can source.
 * Quoting is our own, the same with and without Tcl, so both builds dump
 * identical scripts; every text reads back byte for byte. */
#include <cstdio>
#include <cstring>
#include <string>

#include "mom_store.h"
#include "sim_control.h"
#include "sim_status.h"

namespace {

/* Characters that need no quoting anywhere in a Tcl word. */
bool plain_char(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::strchr("_.+-:()", c) != nullptr;
}

bool plain_word(const std::string &text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!plain_char(c))
            return false;
    return true;
}

/* Braces keep everything literal unless the text has a backslash (which
 * braces would still read before a newline or a brace) or unbalanced
 * braces. */
bool brace_safe(const std::string &text)
{
    int depth = 0;
    for (char c : text) {
        if (c == '\\')
            return false;
        if (c == '{')
            ++depth;
        if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

std::string backslash_quoted(const std::string &text)
{
    std::string word;
    for (unsigned char c : text) {
        if (c == '\n')
            word += "\\n";
        else if (c == '\r')
            word += "\\r";
        else if (c == '\t')
            word += "\\t";
        else if (std::strchr("\\{}[]$\"; #", c) && c != '\0')
            word += std::string("\\") + static_cast<char>(c);
        else
            word += static_cast<char>(c);
    }
    return word;
}

/* A text value: braced like `set mom_NAME {TEXT}` whenever that is exact. */
std::string quoted_text(const std::string &text)
{
    return brace_safe(text) ? "{" + text + "}" : backslash_quoted(text);
}

/* A variable name or a number: bare when nothing in it is special. */
std::string quoted_word(const std::string &text)
{
    return plain_word(text) ? text : quoted_text(text);
}

std::string script_of_store(void)
{
    std::string script;
    for (const store_entry &entry : store_list()) {
        if (!entry.is_array) {
            script += "set " + quoted_word(entry.name) + " " + quoted_text(entry.text) + "\n";
            continue;
        }
        for (const auto &element : entry.elements)
            script += "set " + quoted_word(entry.name + "(" + element.first + ")") + " " +
                      quoted_word(element.second) + "\n";
    }
    return script;
}

} // namespace

int sim_mom_write_script(const char *path)
{
    if (!path)
        return SIM_ERR_NULL_ARGUMENT;
    std::string script = script_of_store();
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return SIM_ERR_FILE;
    bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
    if (std::fclose(file) != 0 || !written)
        return SIM_ERR_FILE;
    return 0;
}
