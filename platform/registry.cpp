/* Registry functions backed by files: a key is a directory, a value is a
 * file holding exactly the value's bytes.  See docs/settings-store.md. */
#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

struct registry_key {
    fs::path directory;
    REGSAM access;
};

/* The user's configuration directory: $XDG_CONFIG_HOME when it is set to
 * an absolute path, else $HOME/.config.  A relative XDG_CONFIG_HOME is
 * ignored, as the XDG rules ask, so that the store never depends on the
 * current directory.  False when neither gives a directory. */
static bool config_directory(fs::path &directory)
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        directory = xdg;
        return true;
    }
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return false;
    directory = fs::path(home) / ".config";
    return true;
}

/* A key component or value name becomes one file name: it must not be
 * empty, must not climb or stay ("..", "."), must not hold a path
 * separator, and must not start with "." (those names are the store's
 * temporary files). */
static bool is_valid_name(const std::string &name)
{
    if (name.empty() || name[0] == '.')
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

/* The directory of `key`; false for a handle that is not a key. */
static bool key_directory(HKEY key, fs::path &directory)
{
    if (key == HKEY_CURRENT_USER) {
        if (!config_directory(directory))
            return false;
        directory = directory / "h33" / "registry" / "HKEY_CURRENT_USER";
        return true;
    }
    if (key == nullptr)
        return false;
    directory = key->directory;
    return true;
}

/* The directory of `sub_key` ("A\B\C") under `key`. */
static LONG sub_key_directory(HKEY key, LPCSTR sub_key, fs::path &directory)
{
    if (!key_directory(key, directory))
        return ERROR_INVALID_HANDLE;
    if (sub_key == nullptr || sub_key[0] == '\0')
        return ERROR_SUCCESS;
    std::string path(sub_key);
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!is_valid_name(component))
            return ERROR_INVALID_PARAMETER;
        directory /= component;
        if (end == std::string::npos)
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

/* The directory of an existing `sub_key` under `key`. */
static LONG existing_key_directory(HKEY key, LPCSTR sub_key, fs::path &directory)
{
    LONG status = sub_key_directory(key, sub_key, directory);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    if (!fs::is_directory(directory, error))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}

static LONG new_key(const fs::path &directory, REGSAM access, PHKEY result)
{
    registry_key *key = new (std::nothrow) registry_key;
    if (key == nullptr)
        return ERROR_INVALID_PARAMETER;
    key->directory = directory;
    key->access = access;
    *result = key;
    return ERROR_SUCCESS;
}

/* Access rights of an open key; the root may be read and written. */
static REGSAM key_access(HKEY key)
{
    return key == HKEY_CURRENT_USER ? (KEY_READ | KEY_WRITE) : key->access;
}

/* The file of value `name` in `key`, after the handle, the name and the
 * access the caller needs were checked. */
static LONG value_file(HKEY key, LPCSTR name, REGSAM needed, fs::path &file)
{
    fs::path directory;
    if (!key_directory(key, directory))
        return ERROR_INVALID_HANDLE;
    if (name == nullptr || !is_valid_name(name))
        return ERROR_INVALID_PARAMETER;
    if ((key_access(key) & needed) != needed)
        return ERROR_ACCESS_DENIED;
    file = directory / name;
    return ERROR_SUCCESS;
}

/* value_file of a value that is stored: ERROR_FILE_NOT_FOUND when the key
 * holds no such value. */
static LONG stored_value_file(HKEY key, LPCSTR name, REGSAM needed, fs::path &file)
{
    LONG status = value_file(key, name, needed, file);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    return fs::is_regular_file(file, error) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class,
                     DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                     PHKEY result, LPDWORD disposition)
{
    (void)key_class;
    (void)options;
    (void)security;
    if (result == nullptr || reserved != 0)
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    LONG status = sub_key_directory(key, sub_key, directory);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    bool created = fs::create_directories(directory, error);
    if (error || !fs::is_directory(directory, error))
        return ERROR_ACCESS_DENIED;
    status = new_key(directory, access, result);
    if (status == ERROR_SUCCESS && disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return status;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result)
{
    (void)options;
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    LONG status = existing_key_directory(key, sub_key, directory);
    if (status != ERROR_SUCCESS)
        return status;
    return new_key(directory, access, result);
}

/* Writes the bytes to a temporary file beside `file`, forces them to the
 * disk and renames the temporary over `file`, so that a reader sees either
 * the old or the new value, never a part of one. */
static LONG write_atomically(const fs::path &file, const BYTE *data, DWORD size)
{
    fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".tmp");
    std::FILE *stream = std::fopen(temporary.c_str(), "wb");
    if (stream == nullptr)
        return ERROR_ACCESS_DENIED;
    bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
    written = std::fflush(stream) == 0 && written;
    written = fsync(fileno(stream)) == 0 && written;
    written = std::fclose(stream) == 0 && written;
    std::error_code error;
    if (written)
        fs::rename(temporary, file, error);
    if (!written || error) {
        fs::remove(temporary, error);
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                    const BYTE *data, DWORD size)
{
    if (reserved != 0 || type != REG_SZ || (data == nullptr && size != 0))
        return ERROR_INVALID_PARAMETER;
    fs::path file;
    LONG status = value_file(key, name, KEY_SET_VALUE, file);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    if (!fs::is_directory(file.parent_path(), error))
        return ERROR_FILE_NOT_FOUND;
    return write_atomically(file, data, size);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size)
{
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    fs::path file;
    LONG status = stored_value_file(key, name, KEY_QUERY_VALUE, file);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    std::FILE *stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr)
        return ERROR_FILE_NOT_FOUND;
    uintmax_t length = fs::file_size(file, error);
    if (error || length > UINT32_MAX) {
        std::fclose(stream);
        return ERROR_READ_FAULT;
    }
    if (type != nullptr)
        *type = REG_SZ;
    status = ERROR_SUCCESS;
    if (data != nullptr && length > *size)
        status = ERROR_MORE_DATA;
    else if (data != nullptr && length > 0 && std::fread(data, 1, length, stream) != length)
        status = ERROR_READ_FAULT;
    std::fclose(stream);
    if (size != nullptr && status != ERROR_READ_FAULT)
        *size = (DWORD)length;
    return status;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    fs::path file;
    LONG status = stored_value_file(key, name, KEY_SET_VALUE, file);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    return fs::remove(file, error) && !error ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key)
{
    if (sub_key == nullptr || sub_key[0] == '\0')
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    LONG status = existing_key_directory(key, sub_key, directory);
    if (status != ERROR_SUCCESS)
        return status;
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_directory())
            return ERROR_ACCESS_DENIED;
    }
    if (error)
        return ERROR_ACCESS_DENIED;
    fs::remove_all(directory, error);
    return error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
