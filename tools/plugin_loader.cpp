/* Plug-ins are loaded for one call and unloaded when they ask for it, so
 * that each call starts from freshly zeroed module state. */
#include "plugin_loader.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "mom_trace.h"
#include "sim_control.h"

namespace {

typedef void (*ufusr_entry)(char *param, int *retcode, int param_len);
typedef int (*unload_entry)(void);

/* The host's answer of ufusr_ask_unload that means "unload right away". */
const int UNLOAD_IMMEDIATELY = 1;

#ifdef _WIN32
const char *const PLUGIN_SUFFIX = ".dll";
typedef HMODULE library_handle;

std::string executable_path(void)
{
    // GetModuleFileNameA returns the full buffer size when it has to cut the path short, so a
    // length equal to the size counts as a failure below.
    std::vector<char> buffer(32768);
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return length > 0 && length < buffer.size() ? std::string(buffer.data(), length) : "";
}

library_handle open_library(const std::string &path, std::string *error)
{
    HMODULE handle = LoadLibraryA(path.c_str());
    if (!handle)
        *error = "cannot load plug-in " + path + " (error " + std::to_string(GetLastError()) + ")";
    return handle;
}

void *find_symbol(library_handle handle, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(handle, name));
}

void close_library(library_handle handle)
{
    FreeLibrary(handle);
}
#else
const char *const PLUGIN_SUFFIX = ".so";
typedef void *library_handle;

std::string executable_path(void)
{
    std::vector<char> buffer(4096);
    // readlink writes no terminating NUL, so the string is built from the returned length; a
    // failure is negative and gives "".
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : "";
}

library_handle open_library(const std::string &path, std::string *error)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of in the middle of
    // the call; RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char *reason = dlerror();
        *error = "cannot load plug-in " + path + ": " + (reason ? reason : "unknown reason");
    }
    return handle;
}

void *find_symbol(library_handle handle, const char *name)
{
    return dlsym(handle, name);
}

void close_library(library_handle handle)
{
    dlclose(handle);
}
#endif

bool has_separator(const std::string &name)
{
#ifdef _WIN32
    return name.find_first_of("/\\:") != std::string::npos;
#else
    return name.find('/') != std::string::npos;
#endif
}

#ifdef _WIN32
const char SEPARATOR = '\\';
#else
const char SEPARATOR = '/';
#endif

std::string directory_of(const std::string &path)
{
    // A file directly under the root gives "", which still works because the callers add a
    // separator; an empty path gives ".", so an unknown executable path means the current folder.
    size_t cut = path.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    return cut == std::string::npos ? "." : path.substr(0, cut);
}

/* True when `name` already ends with the plug-in suffix (in any letter
 * case on Windows, whose file names ignore it). */
bool has_plugin_suffix(const std::string &name)
{
    const std::string suffix = PLUGIN_SUFFIX;
    // A name that is nothing but the suffix does not count as having one. The test also keeps the
    // index below from wrapping under zero.
    if (name.size() <= suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); i++) {
        char c = name[name.size() - suffix.size() + i];
#ifdef _WIN32
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
#endif
        if (c != suffix[i])
            return false;
    }
    return true;
}

/* H33_PLUGIN_DIR with the system's own separator. */
std::string installed_plugin_dir(void)
{
    std::string dir = H33_PLUGIN_DIR;
    for (char &c : dir)
        if (c == '/')
            c = SEPARATOR;
    return dir;
}

bool file_exists(const std::string &path)
{
    // Opening for reading is the test, so a file the user may not read counts as missing.
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

/* The files that plug-in `name` may be, in the order they are tried. */
std::vector<std::string> plugin_candidates(const std::string &name)
{
    // A path is the only candidate; call_plugin tells by the count whether its message must list
    // the places tried.
    if (has_separator(name))
        return {name};
    std::string file = has_plugin_suffix(name) ? name : name + PLUGIN_SUFFIX;
    // With h33host in /opt/bin and H33_PLUGIN_DIR as ../lib/h33, the name "a" gives /opt/bin/a.so
    // and then /opt/bin/../lib/h33/a.so.
    std::string folder = directory_of(executable_path());
    return {folder + SEPARATOR + file,
            folder + SEPARATOR + installed_plugin_dir() + SEPARATOR + file};
}

} // namespace

namespace {

/* The locale of the plug-in calls, "" for "C" (set_host_locale). */
std::string host_locale;

} // namespace

bool set_host_locale(const std::string &name, std::string *error)
{
    // This setlocale is a trial: a refused name changes nothing, but an accepted one switches the
    // whole process, which is why "C" is set again below. call_plugin applies the stored name
    // later.
    if (!name.empty() && std::setlocale(LC_ALL, name.c_str()) == nullptr) {
        *error = "--host-locale " + name + ": the system has no such locale";
        return false;
    }
    std::setlocale(LC_ALL, "C");
    host_locale = name;
    return true;
}

bool call_plugin(const std::string &name, const char *entry, std::string *error)
{
    std::vector<std::string> candidates = plugin_candidates(name);
    std::string path;
    // The first file found wins, so a plug-in beside h33host hides an installed one of the same
    // name.
    for (const std::string &candidate : candidates)
        if (path.empty() && file_exists(candidate))
            path = candidate;
    if (path.empty()) {
        *error = "no such plug-in: " + name;
        if (candidates.size() > 1)
            *error += " (looked for " + candidates[0] + " and " + candidates[1] + ")";
        return false;
    }
    library_handle handle = open_library(path, error);
    if (!handle)
        return false;
    ufusr_entry call = reinterpret_cast<ufusr_entry>(find_symbol(handle, entry));
    // A missing entry is found before the first dump, so a failed call uses up no trace number and
    // each "before" is followed by its "after".
    if (!call) {
        *error = "plug-in " + path + " has no entry " + entry;
        close_library(handle);
        return false;
    }
    char *param = sim_mom_param();
    int retcode = 0;
    trace_mom(path, "before");
    // The switch comes after the dump and is undone right after the call, so the host's own
    // reading and printing of numbers keeps the point as decimal sign.
    if (!host_locale.empty())
        std::setlocale(LC_ALL, host_locale.c_str());
    call(param, &retcode, static_cast<int>(std::string(param).size()));
    // Done even without a host locale, since the plug-in may have called setlocale itself.
    std::setlocale(LC_ALL, "C");
    // A nonzero code is only noted in the transcript; the call was still made, so the result stays
    // true.
    if (retcode != 0)
        sim_transcript("host",
                       (std::string(entry) + " returned code " + std::to_string(retcode)).c_str());
    // The function lies in the plug-in, so it has to be looked up and called before the library is
    // closed. A plug-in without it stays loaded and keeps its static data for a later call.
    unload_entry ask_unload =
        reinterpret_cast<unload_entry>(find_symbol(handle, "ufusr_ask_unload"));
    if (ask_unload && ask_unload() == UNLOAD_IMMEDIATELY)
        close_library(handle);
    else
        sim_transcript("host", ("plug-in " + path + " stays loaded").c_str());
    // Dumped after the unload question, so a variable changed by ufusr_ask_unload shows here too.
    trace_mom(path, "after");
    return true;
}
