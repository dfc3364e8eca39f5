/* Reading the user's answers from standard input. */
#include "terminal.h"

#include <cstdio>

#include "sim_control.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "code_page_text.h"
#else
#include <unistd.h>
#endif

bool stdin_is_terminal(void)
{
#ifdef _WIN32
    /* A console answers GetConsoleMode; _isatty is also true for the NUL
     * device (`< NUL`) and any other character device. */
    DWORD mode = 0;
    HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    return input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

#ifdef _WIN32
/* A line typed at a console arrives in the console's input code page (866
 * on Russian Windows); the host's texts are in the ANSI code page.  The
 * line in the ANSI code page, as it is when it comes from no console. */
static void typed_line_to_ansi(std::string *line)
{
    UINT typed = GetConsoleCP();
    if (stdin_is_terminal() && typed != 0)
        *line = recode_text(*line, typed, CP_ACP);
}
#endif

bool read_answer_line(const char *prompt, std::string *line)
{
    sim_prompt(prompt);
    line->clear();
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
#ifdef _WIN32
    typed_line_to_ansi(line);
#endif
    return c != EOF || !line->empty();
}

void wait_for_acknowledgement(void)
{
    if (!stdin_is_terminal())
        return;
    std::string ignored;
    read_answer_line("(press Enter) ", &ignored);
}
