/* The file-backed registry functions used off Windows. */
#include "test_options_support.h"

#include <pwd.h>

#include "registry.h"

using namespace options_test;

namespace {

// Checks the registry calls through the files and folders they leave on disk. The fixture makes
// keys with open_created() and names their expected folder with root(); a test then writes, reads
// or deletes through the calls and compares both the status codes and the folder's contents. Each
// key is a folder, each part of a backslash path is one level, and a value is a file in it. An
// open handle belongs to the test that asked for it, which closes it with RegCloseKey(). Two tests
// change the environment to see how the folder is chosen.
class RegistryTest : public OptionsTest {
protected:
    // A failed create is only recorded, not fatal, so the test goes on with whatever `key` then
    // holds; a test that cannot go on without a handle asserts on it.
    HKEY open_created(const char *sub_key, REGSAM access = KEY_READ | KEY_WRITE)
    {
        HKEY key = nullptr;
        char key_class[] = "";
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub_key, 0, key_class, REG_OPTION_NON_VOLATILE,
                                  access, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // Holds while XDG_CONFIG_HOME gives no absolute path; the test that sets one builds its
    // expected path itself.
    fs::path root() const { return dir / "home/.config/h33/registry/HKEY_CURRENT_USER"; }
};

TEST_F(RegistryTest, ValueIsAFileOfItsBytesUnderTheKeyPath)
{
    HKEY key = open_created("Software\\Test Maker\\app");
    const char text[] = "1 2";
    // sizeof counts the terminating zero, so the file must hold 4 bytes for "1 2", and the
    // comparison below takes the same length.
    ASSERT_EQ(RegSetValueExA(key, "ID", 0, REG_SZ, (const BYTE *)text, sizeof text), ERROR_SUCCESS);
    EXPECT_EQ(read_file(root() / "Software/Test Maker/app/ID"), std::string(text, sizeof text));
    RegCloseKey(key);
}

TEST_F(RegistryTest, XdgConfigHomeWinsWhenAbsoluteAndIsIgnoredWhenRelativeOrEmpty)
{
    struct {
        const char *xdg;
        fs::path expected_root;
    } cases[] = {
        {"", dir / "home/.config"},
        {"relative/config", dir / "home/.config"},
        {nullptr, dir / "xdg"},
    };
    std::string absolute = (dir / "xdg").string();
    // The absolute path is known only at run time, so the third case is completed here; `absolute`
    // must outlive the loop because the case keeps its pointer.
    cases[2].xdg = absolute.c_str();
    for (const auto &c : cases) {
        setenv("XDG_CONFIG_HOME", c.xdg, 1);
        HKEY key = open_created("K");
        ASSERT_NE(key, nullptr);
        const char text[] = "x";
        ASSERT_EQ(RegSetValueExA(key, "V", 0, REG_SZ, (const BYTE *)text, 2), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(fs::is_regular_file(c.expected_root / "h33/registry/HKEY_CURRENT_USER/K/V"))
            << "XDG_CONFIG_HOME=" << c.xdg;
        // The first two cases share one folder. Without this delete the second would find the file
        // the first left and pass whatever its own write did.
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "K"), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, QueryHonoursTheBufferSize)
{
    HKEY key = open_created("K");
    // Ten bytes with no terminating zero, so the sizes checked below are those of the data alone.
    std::string data(10, 'a');
    ASSERT_EQ(RegSetValueExA(key, "V", 0, REG_SZ, (const BYTE *)data.data(), 10), ERROR_SUCCESS);

    char buffer[16] = "untouched";
    // One byte short of the 10 stored: the call gives the size needed and leaves the buffer as it
    // was, not filled with the first 9.
    DWORD size = 9;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, (LPBYTE)buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_STREQ(buffer, "untouched");

    // An exact fit is enough, as no room for a terminating zero is asked for; the text is
    // therefore compared by its length.
    size = 10;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, &type, (LPBYTE)buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(std::string(buffer, 10), data);

    // Without a buffer the call only asks for the size, and the 0 passed in does not count as too
    // small.
    DWORD needed = 0;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, nullptr, &needed), ERROR_SUCCESS);
    EXPECT_EQ(needed, 10u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, WriteReplacesTheWholeValueAndLeavesNoTemporary)
{
    HKEY key = open_created("K");
    std::string longer(100, 'x');
    ASSERT_EQ(RegSetValueExA(key, "V", 0, REG_SZ, (const BYTE *)longer.data(), 100), ERROR_SUCCESS);
    // The 3 bytes are "ab" and its zero. Writing them over the old file without cutting it would
    // leave 97 of the 100 bytes behind.
    ASSERT_EQ(RegSetValueExA(key, "V", 0, REG_SZ, (const BYTE *)"ab", 3), ERROR_SUCCESS);
    EXPECT_EQ(read_file(root() / "K/V"), std::string("ab", 3));
    int files = 0;
    for (const auto &entry : fs::directory_iterator(root() / "K")) {
        (void)entry;
        files++;
    }
    EXPECT_EQ(files, 1);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreReportedNotCreated)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Absent\\Key", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // Not even the first level of the path may appear, since opening must not make folders.
    EXPECT_FALSE(fs::exists(root() / "Absent"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Absent"), ERROR_FILE_NOT_FOUND);

    // The key has to exist here, so that the codes below speak of the missing value and not of a
    // missing key.
    key = open_created("K");
    char buffer[8];
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "NOPE", nullptr, nullptr, (LPBYTE)buffer, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "NOPE"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyRemovesItsValuesButRefusesAKeyWithSubkeys)
{
    // Creating "A\B" makes "A" on the way, which gives the next calls a parent with a subkey and a
    // leaf with a value.
    HKEY key = open_created("A\\B");
    ASSERT_EQ(RegSetValueExA(key, "V", 0, REG_SZ, (const BYTE *)"1", 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(root() / "A/B"));
    EXPECT_TRUE(fs::exists(root() / "A"));
}

TEST_F(RegistryTest, NamesThatWouldLeaveTheKeyAreRejected)
{
    // Parent steps, empty parts (doubled, leading or trailing backslash), a leading dot, and a
    // slash, which would split one name into two folders.
    const char *bad_keys[] = {"..", "A\\..\\B", "A\\\\B", "\\A", "A\\", ".hidden", "A/B"};
    for (const char *sub_key : bad_keys) {
        HKEY key = nullptr;
        char key_class[] = "";
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub_key, 0, key_class, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_INVALID_PARAMETER)
            << sub_key;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, sub_key, 0, KEY_READ, &key),
                  ERROR_INVALID_PARAMETER)
            << sub_key;
    }
    HKEY key = open_created("K");
    const char *bad_values[] = {"", "..", ".", "a/b", ".V.tmp"};
    for (const char *name : bad_values) {
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)"1", 2),
                  ERROR_INVALID_PARAMETER)
            << name;
    }
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(dir / "home/.config/h33/registry/a"));
}

TEST_F(RegistryTest, AccessRightsOfTheOpenKeyAreEnforced)
{
    RegCloseKey(open_created("K"));
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_QUERY_VALUE, &reader), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(reader, "V", 0, REG_SZ, (const BYTE *)"1", 2), ERROR_ACCESS_DENIED);
    // "V" was never written, so this code also shows that the rights are checked before the value
    // is looked for; otherwise it would be ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteValueA(reader, "V"), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew)
{
    DWORD disposition = 0;
    HKEY key = nullptr;
    char key_class[] = "";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, key_class, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // Closing the handle does not remove the key, so the same call now finds it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, key_class, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

/* The account's home directory as the password database gives it. */
std::string account_home()
{
    // The password database does not depend on HOME, which the test below changes. The entry is in
    // storage that a later call may overwrite, hence the copy returned.
    struct passwd *entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST_F(RegistryTest, RelativeOrMissingHomeFallsBackToTheAccountsHome)
{
    /* Only reads here: the fallback is the real home of the account. */
    std::string home = account_home();
    ASSERT_FALSE(home.empty());
    // The process id keeps the name from meeting a key that the real home may hold.
    std::string key_name = "h33-test-" + std::to_string(getpid());
    fs::path cwd = fs::current_path();
    // A relative HOME would now lead into the scratch folder, where a key is planted for it to
    // find.
    fs::current_path(dir);
    const char *homes[] = {"relative/home", "", nullptr};
    for (const char *given : homes) {
        const std::string label = given ? std::string("HOME=\"") + given + "\"" : "no HOME";
        if (given != nullptr)
            setenv("HOME", given, 1);
        else
            unsetenv("HOME");
        char root[4096];
        ASSERT_TRUE(registry_user_directory(root, sizeof root)) << label;
        EXPECT_EQ(std::string(root), home + "/.config/h33/registry/HKEY_CURRENT_USER") << label;
        /* A key under the current directory is not the store's. */
        if (given != nullptr && given[0] != '\0')
            fs::create_directories(dir / given / ".config/h33/registry/HKEY_CURRENT_USER" /
                                   key_name);
        HKEY key = nullptr;
        // For "relative/home" the planted folder exists, so success here would mean that the
        // relative path had been followed.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key_name.c_str(), 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND)
            << label;
    }
    fs::current_path(cwd);
}

TEST_F(RegistryTest, RootDirectoryThatDoesNotFitIsRefused)
{
    // Eight bytes cannot hold the path, and a null buffer is refused whatever size comes with it.
    char root[8];
    EXPECT_FALSE(registry_user_directory(root, sizeof root));
    EXPECT_FALSE(registry_user_directory(nullptr, 100));
}

} // namespace
