/* The per-user registry functions the settings store calls, for systems
 * without a Windows registry.  Names, argument order and meanings follow
 * the Windows functions of the same names so that the store's code is the
 * same on both; the types and constants below are our own, named as the
 * Windows ones (hence their upper case).
 *
 * Keys are directories and values are files under the user's
 * configuration directory (docs/settings-store.md).  Only string values
 * (REG_SZ) are kept. */
#ifndef H33_PLATFORM_REGISTRY_H
#define H33_PLATFORM_REGISTRY_H

#include <stddef.h>
#include <stdint.h>

typedef int32_t LONG;
typedef uint32_t DWORD;
typedef DWORD REGSAM;
typedef unsigned char BYTE;
typedef const char *LPCSTR;
typedef char *LPSTR;
typedef DWORD *LPDWORD;
typedef BYTE *LPBYTE;

/* An open key.  The predefined root is a fixed handle that is never
 * allocated and never released. */
typedef struct registry_key *HKEY;
typedef HKEY *PHKEY;
typedef struct registry_security_attributes *LPSECURITY_ATTRIBUTES;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001u});

/* Results. */
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_READ_FAULT = 30;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

/* Value types. */
constexpr DWORD REG_SZ = 1;

/* Access rights. */
constexpr DWORD KEY_QUERY_VALUE = 0x0001u;
constexpr DWORD KEY_SET_VALUE = 0x0002u;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004u;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008u;
constexpr DWORD KEY_NOTIFY = 0x0010u;
constexpr DWORD READ_CONTROL = 0x00020000u;
constexpr DWORD KEY_READ = (READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY);
constexpr DWORD KEY_WRITE = (READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);

/* Options and dispositions of RegCreateKeyExA. */
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x00000000u;
constexpr DWORD REG_CREATED_NEW_KEY = 0x00000001u;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x00000002u;

/* Opens `sub_key` under `key`, creating it and the keys above it when
 * absent.  `key_class`, `options` and `security` are accepted and not
 * kept; `disposition` may be nullptr. */
LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);

/* Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. */
LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);

/* Replaces the value `name` with `size` bytes of `data`, atomically.
 * Needs KEY_SET_VALUE; only REG_SZ is accepted. */
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data,
                    DWORD size);

/* Reads the value `name` into `data` of *size bytes.  *size receives the
 * stored length; when that exceeds the buffer the result is ERROR_MORE_DATA
 * and `data` is not filled.  With `data` nullptr only the length is given.
 * Needs KEY_QUERY_VALUE. */
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);

/* Removes the value `name`; ERROR_FILE_NOT_FOUND when absent.  Needs
 * KEY_SET_VALUE. */
LONG RegDeleteValueA(HKEY key, LPCSTR name);

/* Removes `sub_key` under `key` with its values.  Fails when the key does
 * not exist (ERROR_FILE_NOT_FOUND) or still has subkeys
 * (ERROR_ACCESS_DENIED). */
LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key);

/* Releases an open key; the predefined root is accepted and kept. */
LONG RegCloseKey(HKEY key);

/* Not a Windows function: the directory that holds HKEY_CURRENT_USER's
 * keys, into `directory` of `capacity` bytes.  False when the store is
 * unavailable (no absolute XDG_CONFIG_HOME or HOME, and no home directory
 * in the password database) or the path does not fit. */
bool registry_user_directory(char *directory, size_t capacity);

#endif
