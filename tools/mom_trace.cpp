/* The MOM variables around each plug-in call, for a post engineer to see
 * what every call read and wrote. */
#include "mom_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "path_names.h"
#include "sim_control.h"

namespace {

struct trace_state {
    bool on = false;
    std::string dir;
    int calls = 0;       /* calls traced so far */
    std::string problem; /* the first dump not written */
};

trace_state trace;

} // namespace

bool start_mom_trace(const std::string &dir, std::string *error)
{
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) {
        *error = "--mom-trace " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = "--mom-trace " + dir + ": not a folder";
        return false;
    }
    trace.on = true;
    trace.dir = dir;
    return true;
}

void trace_mom(const std::string &plugin_path, const char *when)
{
    if (!trace.on)
        return;
    if (std::strcmp(when, "before") == 0)
        trace.calls++;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", trace.calls);
    std::string path =
        trace.dir + "/" + number + "-" + file_stem(plugin_path) + "-" + when + ".tcl";
    errno = 0;
    if (sim_mom_write_script(path.c_str()) != 0 && trace.problem.empty())
        trace.problem = "cannot write --mom-trace " + path + ": " +
                        (errno != 0 ? std::strerror(errno) : "refused by the host");
}

const char *mom_trace_problem(void)
{
    return trace.problem.empty() ? nullptr : trace.problem.c_str();
}
