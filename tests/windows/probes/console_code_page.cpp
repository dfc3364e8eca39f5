/* A plug-in for h33host.exe that writes the console's output code page,
 * as it stands while the plug-in runs, to the file that the environment
 * variable H33_PROBE_OUT names ("0" when the process has no console). */
#include <cstdio>
#include <cstdlib>

#include <windows.h>

extern "C" __declspec(dllexport) void ufusr(char *, int *retcode, int)
{
    *retcode = 0;
    const char *path = std::getenv("H33_PROBE_OUT");
    std::FILE *out = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (out == nullptr) {
        *retcode = 1;
        return;
    }
    std::fprintf(out, "%u\n", GetConsoleOutputCP());
    std::fclose(out);
}

extern "C" __declspec(dllexport) int ufusr_ask_unload(void)
{
    return 1;
}
