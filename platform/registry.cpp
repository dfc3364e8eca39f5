/* Registry functions backed by files: a key is a directory, a value is a
 * file holding exactly the value's bytes.  See docs/settings-store.md. */
#include "registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

struct registry_key {
    fs::path directory;
    REGSAM access;
};

/* The account's home directory from the password database; false when
 * the account has none there or it is not an absolute path. */
static bool account_home(fs::path &home)
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? (size_t)suggested : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    int error;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return false;
    home = found->pw_dir;
    return true;
}

/* The user's configuration directory: $XDG_CONFIG_HOME when it is set to
 * an absolute path, else $HOME/.config when HOME is absolute, else
 * .config in the account's home from the password database.  Relative
 * paths are ignored, so that the store never depends on the current
 * directory.  False when none gives a directory: the store is then
 * unavailable. */
static bool config_directory(fs::path &directory)
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        directory = xdg;
        return true;
    }
    const char *home = std::getenv("HOME");
    fs::path home_directory;
    if (home != nullptr && home[0] == '/')
        home_directory = home;
    else if (!account_home(home_directory))
        return false;
    directory = home_directory / ".config";
    return true;
}

/* The directory of HKEY_CURRENT_USER's keys; false when the store is
 * unavailable. */
static bool user_root_directory(fs::path &directory)
{
    if (!config_directory(directory))
        return false;
    directory = directory / "h33" / "registry" / "HKEY_CURRENT_USER";
    return true;
}

bool registry_user_directory(char *directory, size_t capacity)
{
    fs::path root;
    if (directory == nullptr || capacity == 0 || !user_root_directory(root))
        return false;
    const std::string &text = root.native();
    if (text.size() >= capacity)
        return false;
    std::memcpy(directory, text.c_str(), text.size() + 1);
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
    if (key == HKEY_CURRENT_USER)
        return user_root_directory(directory);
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
        std::string component =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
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

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition)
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

/* Writes all `size` bytes to `fd`; false on an error. */
static bool write_all(int fd, const BYTE *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t)written;
    }
    return true;
}

/* Writes the bytes to a temporary file of this write's own, created
 * exclusively beside `file` (".NAME.XXXXXX", readable by the user only),
 * forces them to the disk and renames the temporary over `file`.  A
 * reader sees the old value or the new one, whole, and two writers at
 * once never share a temporary: the last rename wins.  The folder is not
 * synced after the rename: after a crash a value is the old or the new
 * one, and a sync per value would make a save several times slower. */
static LONG write_atomically(const fs::path &file, const BYTE *data, DWORD size)
{
    std::string pattern =
        (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return ERROR_ACCESS_DENIED;
    bool written = write_all(fd, data, size);
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    if (written && rename(temporary.data(), file.c_str()) == 0)
        return ERROR_SUCCESS;
    unlink(temporary.data());
    return ERROR_WRITE_FAULT;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data, DWORD size)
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

/* Reads exactly `size` bytes from `fd`; false on an error or an early end. */
static bool read_all(int fd, BYTE *data, size_t size)
{
    while (size > 0) {
        ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= (size_t)got;
    }
    return true;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size)
{
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    fs::path file;
    LONG status = stored_value_file(key, name, KEY_QUERY_VALUE, file);
    if (status != ERROR_SUCCESS)
        return status;
    /* Length and bytes come from the one open file, so that a value
     * replaced meanwhile is read as it was when opened. */
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ERROR_FILE_NOT_FOUND;
    struct stat facts;
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        (uintmax_t)facts.st_size > UINT32_MAX) {
        close(fd);
        return ERROR_READ_FAULT;
    }
    DWORD length = (DWORD)facts.st_size;
    if (type != nullptr)
        *type = REG_SZ;
    status = ERROR_SUCCESS;
    if (data != nullptr && length > *size)
        status = ERROR_MORE_DATA;
    else if (data != nullptr && !read_all(fd, data, length))
        status = ERROR_READ_FAULT;
    close(fd);
    if (size != nullptr && status != ERROR_READ_FAULT)
        *size = length;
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

/* How many times RegDeleteKeyA removes a key's files again when saves
 * keep adding new ones: far more than savers that run at once. */
constexpr int key_removal_attempts = 1000;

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
    /* A save at the same moment may put a new value file into the folder
     * after its files were removed (the folder is then not empty), or
     * rename one away while they are removed: both are tried again, so
     * that the key ends removed; any other failure is final. */
    for (int attempt = 0; attempt < key_removal_attempts; attempt++) {
        fs::remove_all(directory, error);
        if (!error)
            return ERROR_SUCCESS;
        if (error != std::errc::directory_not_empty &&
            error != std::errc::no_such_file_or_directory)
            break;
    }
    return ERROR_ACCESS_DENIED;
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
