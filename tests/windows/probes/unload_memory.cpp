/* Loads, calls and unloads a plug-in over and over, as the host does for
 * every call, and prints how much memory stays behind a cycle:
 *     unload_memory load   DLL CYCLES
 *     unload_memory valtor DLL CYCLES SOURCE DEST TEMP_DIR
 *     unload_memory kesvan DLL CYCLES ACTIONS POST_DIR
 * The simulated host's libufun.dll and libugopenint.dll from DLL's folder
 * are loaded first and stay loaded, as the host's own libraries do, and
 * so is advapi32.dll, which every host process has loaded.  load
 * only loads and unloads DLL; valtor converts SOURCE into DEST with the
 * run log in TEMP_DIR at every call; kesvan runs its dialog from the
 * action file ACTIONS with the template in POST_DIR (ending with a
 * backslash).  After 20 cycles that settle the heap, CYCLES more are
 * measured: "bytes_per_cycle N" is the growth of committed private memory
 * (the committed MEM_PRIVATE regions, VirtualQuery: the heaps and anything
 * else allocated and not given back) divided by CYCLES, and
 * "heap_blocks_per_cycle M" the growth of the C run time's heap in blocks
 * in use.  Exit status 1 when a library does not load or DLL stays loaded
 * after FreeLibrary. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>

#include <windows.h>

namespace {

typedef void (*ufusr_entry)(char *param, int *retcode, int param_len);
typedef int (*unload_entry)(void);
typedef int (*set_text_entry)(const char *name, const char *value);
typedef int (*set_array_entry)(const char *name, int count, const double *values);
typedef char *(*param_entry)(void);
typedef int (*set_path_entry)(const char *path);
typedef void (*keep_tail_entry)(size_t bytes);

unsigned long long committed_private_bytes(void)
{
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char *address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        address = static_cast<const char *>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

long heap_blocks_in_use(void)
{
    _HEAPINFO entry = {};
    long blocks = 0;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            blocks++;
    return blocks;
}

/* The run's settings and the host's entries it calls. */
struct probe_run {
    const char *mode;
    const char *dll;
    char **arguments; /* after CYCLES */
    HMODULE core;
    HMODULE ui;
};

template <typename T> T entry_of(HMODULE module, const char *name)
{
    return reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

/* What a post sets before the call. */
void prepare_call(const probe_run &run)
{
    set_text_entry set_env = entry_of<set_text_entry>(run.core, "sim_set_env");
    set_text_entry set_text = entry_of<set_text_entry>(run.core, "sim_mom_set_text");
    if (std::strcmp(run.mode, "valtor") == 0) {
        const double param[5] = {100, 1200, 50, 5, 50};
        entry_of<set_array_entry>(run.core, "sim_mom_set_array")("valtor_param", 5, param);
        set_text("valtor_file_name", run.arguments[0]);
        set_text("valtor_ptp_file_name", run.arguments[1]);
        set_text("valtor_feed_code", "ON");
        set_text("valtor_seqno", "0");
        set_text("valtor_output_mes", "ON");
        set_env("UGII_TEMP_DIR", run.arguments[2]);
    } else {
        entry_of<set_path_entry>(run.ui, "sim_set_dialog_actions")(run.arguments[0]);
        set_env("UGII_CAM_POST_DIR", run.arguments[1]);
    }
}

bool cycle(const probe_run &run)
{
    HMODULE module = LoadLibraryA(run.dll);
    if (module == nullptr)
        return false;
    if (std::strcmp(run.mode, "load") != 0) {
        prepare_call(run);
        char *param = entry_of<param_entry>(run.core, "sim_mom_param")();
        int retcode = 0;
        entry_of<ufusr_entry>(module, "ufusr")(param, &retcode, (int)std::strlen(param));
        entry_of<unload_entry>(module, "ufusr_ask_unload")();
    }
    FreeLibrary(module);
    return GetModuleHandleA(run.dll) == nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    probe_run run = {argv[1], argv[2], argv + 4, nullptr, nullptr};
    bool load = std::strcmp(run.mode, "load") == 0;
    if ((!load && std::strcmp(run.mode, "valtor") != 0 && std::strcmp(run.mode, "kesvan") != 0) ||
        (std::strcmp(run.mode, "valtor") == 0 && argc != 7) ||
        (std::strcmp(run.mode, "kesvan") == 0 && argc != 6))
        return 2;
    long cycles = std::atol(argv[3]);
    std::string folder = run.dll;
    folder.erase(folder.find_last_of("\\/") + 1);
    run.core = LoadLibraryA((folder + "libufun.dll").c_str());
    run.ui = LoadLibraryA((folder + "libugopenint.dll").c_str());
    if (run.core == nullptr || run.ui == nullptr || LoadLibraryA("advapi32.dll") == nullptr) {
        std::fprintf(stderr, "the host's libraries are not in %s\n", folder.c_str());
        return 1;
    }
    /* The host keeps only the tail of its listing window, as h33host does:
     * what the plug-in writes there is no memory the plug-in keeps. */
    entry_of<keep_tail_entry>(run.core, "sim_keep_listing_tail")(4096);
    for (int i = 0; i < 20; i++)
        if (!cycle(run)) {
            std::fprintf(stderr, "%s: not loaded, or not unloaded\n", run.dll);
            return 1;
        }
    unsigned long long before = committed_private_bytes();
    long blocks_before = heap_blocks_in_use();
    for (long i = 0; i < cycles; i++)
        if (!cycle(run))
            return 1;
    unsigned long long after = committed_private_bytes();
    long blocks_after = heap_blocks_in_use();
    std::printf("bytes_per_cycle %lld\n", (long long)(after - before) / cycles);
    std::printf("heap_blocks_per_cycle %.2f\n",
                 (double)(blocks_after - blocks_before) / cycles);
    return 0;
}
