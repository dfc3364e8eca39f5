/* A DLL linked with the same static C++ run time as the plug-ins, doing a
 * little of what they do (a string, a formatted number, a caught
 * exception), for the unload check to compare the plug-ins with. */
#include <cstdio>
#include <stdexcept>
#include <string>

extern "C" __declspec(dllexport) void ufusr(char *param, int *retcode, int)
{
    std::string text = param != nullptr ? param : "";
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", 1.5);
    text += number;
    try {
        throw std::runtime_error(text);
    } catch (const std::exception &problem) {
        *retcode = static_cast<int>(std::string(problem.what()).size());
    }
}

extern "C" __declspec(dllexport) int ufusr_ask_unload(void)
{
    return 1;
}
