/* Linkage of the host's two libraries, libufun and libugopenint.
 *
 * Plug-ins link against the host libraries as ordinary shared libraries.
 * On Windows the functions are exported from libufun.dll / libugopenint.dll
 * when the host itself is built (H33_HOST_BUILDING_UFUN or
 * H33_HOST_BUILDING_UGOPENINT defined) and imported everywhere else. */
#ifndef H33_HOST_API_H
#define H33_HOST_API_H

#if defined(_WIN32)
#if defined(H33_HOST_BUILDING_UFUN)
#define UFUN_API __declspec(dllexport)
#else
#define UFUN_API __declspec(dllimport)
#endif
#if defined(H33_HOST_BUILDING_UGOPENINT)
#define UGOPENINT_API __declspec(dllexport)
#else
#define UGOPENINT_API __declspec(dllimport)
#endif
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define UFUN_API __attribute__((visibility("default")))
#define UGOPENINT_API __attribute__((visibility("default")))
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#endif
