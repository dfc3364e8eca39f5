/* Prints the version resource of the image named by the argument as
 * Windows reads it (GetFileVersionInfo): the fixed file and product
 * versions and the texts FileVersion, ProductVersion and OriginalFilename
 * of the first translation, one "NAME VALUE" line each.  Exit status 1
 * when the image has no version resource. */
#include <cstdio>
#include <vector>

#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, data.data()))
        return 1;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&fixed), &length) ||
        fixed->dwSignature != 0xFEEF04BD)
        return 1;
    std::printf("FileVersionNumber %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
    std::printf("ProductVersionNumber %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
    WORD *translation = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &length) ||
        length < 4)
        return 1;
    for (const char *name : {"FileVersion", "ProductVersion", "OriginalFilename"}) {
        char query[128];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                      translation[1], name);
        char *text = nullptr;
        if (VerQueryValueA(data.data(), query, reinterpret_cast<void **>(&text), &length))
            std::printf("%s %s\n", name, text);
    }
    return 0;
}
