/* Windows: what a plug-in gives back when the host unloads it.  The host
 * loads and unloads the plug-in at every call, and each plug-in carries
 * its own static C++ run time, whose exception-handling emergency pool
 * (about 73 KB, taken from the heap when the image starts) is never given
 * back by the run time itself: without this, every call of the plug-in
 * left one pool behind in the host's process.  Compiled into each
 * plug-in's Windows image. */
#include <windows.h>

namespace __gnu_cxx {
/* libstdc++'s own release of the memory it keeps for the life of the
 * process (the emergency pool); safe once no exception can be in flight. */
void __freeres() noexcept;
} // namespace __gnu_cxx

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID process_ends)
{
    /* FreeLibrary: the process goes on and needs the memory back.  At the
     * end of the process (process_ends not NULL) nothing is worth freeing. */
    if (reason == DLL_PROCESS_DETACH && process_ends == nullptr)
        __gnu_cxx::__freeres();
    return TRUE;
}
