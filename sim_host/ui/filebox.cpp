/* The file box and the dialog directory. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "dialog_answers.h"
#include "sim_control.h"
#include "sim_status.h"
#include "terminal.h"
#include "uf_core.h"
#include "uf_ui.h"

namespace {

/* The current directory, or false when it cannot be determined. */
bool current_directory(std::string *directory)
{
    std::vector<char> buffer(4096);
#ifdef _WIN32
    char *got = _getcwd(buffer.data(), static_cast<int>(buffer.size()));
#else
    char *got = getcwd(buffer.data(), buffer.size());
#endif
    if (!got)
        return false;
    *directory = got;
    return true;
}

/* The user's choice: true and the path when a file was accepted. */
bool chosen_path(const char *prompt, const char *title, const char *filter, std::string *path)
{
    switch (filebox_answer(path)) {
    case ANSWER_GIVEN: return true;
    case ANSWER_CANCEL: return false;
    case ANSWER_NONE: break;
    }
    if (!stdin_is_terminal())
        return false;
    std::string question = std::string(title ? title : "") + ": " + (prompt ? prompt : "") + " [" +
                           (filter ? filter : "") + "] (empty line cancels): ";
    return read_answer_line(question.c_str(), path) && !path->empty();
}

} // namespace

int UF_UI_ask_dialog_directory(int kind, char **directory)
{
    (void)kind; /* every kind of dialog starts in the current directory */
    if (!directory)
        return SIM_ERR_NULL_ARGUMENT;
    *directory = nullptr;
    std::string path;
    if (!current_directory(&path))
        return SIM_ERR_NO_DIRECTORY;
    *directory = static_cast<char *>(std::malloc(path.size() + 1));
    if (!*directory)
        return SIM_ERR_NO_MEMORY;
    std::memcpy(*directory, path.c_str(), path.size() + 1);
    return 0;
}

int UF_UI_create_filebox(const char *prompt, const char *title, const char *filter,
                         const char *default_name, char file_name[UF_UI_FILEBOX_PATH_SIZE],
                         int *response)
{
    (void)default_name; /* no pre-filled name in this host */
    if (!file_name || !response)
        return SIM_ERR_NULL_ARGUMENT;
    *response = UF_UI_CANCEL;
    file_name[0] = '\0';
    std::string kind = "filebox " + std::string(title ? title : "");
    std::string path;
    if (!chosen_path(prompt, title, filter, &path)) {
        sim_transcript(kind.c_str(), "cancelled");
        return 0;
    }
    if (path.size() >= UF_UI_FILEBOX_PATH_SIZE) {
        /* A cut path would name another file: refuse it whole. */
        sim_transcript(kind.c_str(), ("path too long: " + path).c_str());
        return SIM_ERR_PATH_TOO_LONG;
    }
    std::memcpy(file_name, path.c_str(), path.size() + 1);
    *response = UF_UI_OK;
    sim_transcript(kind.c_str(), path.c_str());
    return 0;
}
