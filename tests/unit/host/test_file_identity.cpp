// What a path names (host/file_identity.cpp): one file by device and file
// number, never by the number alone, and the kinds of what paths name.
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "file_identity.h"
#include "test_scratch_folder.h"

namespace {

file_identity regular(uint64_t device, uint64_t number)
{
    return file_identity{path_regular, 1, device, number, 0};
}

// Two file systems hand out the same file numbers: only device and number
// together name one file.
TEST(FileIdentity, OneFileOnlyWhenDeviceAndNumberAreBothEqual)
{
    struct identity_case {
        file_identity a, b;
        int same;
    } cases[] = {
        {regular(44, 2), regular(44, 2), 1},
        {regular(44, 2), regular(45, 2), 0}, // the same inode on another file system
        {regular(44, 2), regular(44, 3), 0},
        {regular(44, 2), file_identity{path_missing, 0, 44, 2, -1}, 0}, // nothing known
        {file_identity{path_other, 0, 0, 0, -1}, file_identity{path_other, 0, 0, 0, -1}, 0},
    };
    for (const identity_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a.device) + ":" + std::to_string(c.a.number) + " and " +
                     std::to_string(c.b.device) + ":" + std::to_string(c.b.number));
        EXPECT_EQ(same_file(c.a, c.b), c.same);
        EXPECT_EQ(same_file(c.b, c.a), c.same);
    }
}

class FileIdentityFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override { dir = fresh_scratch_folder().string(); }
    std::string made(const std::string &name, const std::string &text)
    {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    }
};

// Kinds, sizes and identities of real files: a hard link and a symbolic
// link are the file, a copy is not.
TEST_F(FileIdentityFiles, PathsNameFilesByIdentityWhateverTheSpelling)
{
    std::string file = made("a.ptp", "N1G01X1\n");
    std::string copy = made("b.ptp", "N1G01X1\n");
    ASSERT_EQ(link(file.c_str(), (dir + "/hard.ptp").c_str()), 0);
    ASSERT_EQ(symlink("a.ptp", (dir + "/soft.ptp").c_str()), 0);
    ASSERT_EQ(symlink("none.ptp", (dir + "/dangling.ptp").c_str()), 0);

    file_identity a = identity_of_path(file.c_str());
    EXPECT_EQ(a.kind, path_regular);
    EXPECT_EQ(a.size_bytes, 8);
    EXPECT_EQ(path_kind((dir + "/none.ptp").c_str()), path_missing);
    EXPECT_EQ(path_kind((dir + "/dangling.ptp").c_str()), path_missing);
    EXPECT_EQ(path_kind((file + "/below").c_str()), path_missing); // a file as a folder
    EXPECT_EQ(path_kind(dir.c_str()), path_other);
    EXPECT_EQ(path_kind("/dev/null"), path_other);
    EXPECT_EQ(identity_of_path(dir.c_str()).size_bytes, -1);

    EXPECT_EQ(names_same_file(file.c_str(), (dir + "/hard.ptp").c_str()), 1);
    EXPECT_EQ(names_same_file(file.c_str(), (dir + "/soft.ptp").c_str()), 1);
    EXPECT_EQ(names_same_file(file.c_str(),
                              (dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/a.ptp").c_str()),
              1);
    EXPECT_EQ(names_same_file(file.c_str(), copy.c_str()), 0);
    EXPECT_EQ(names_same_file(file.c_str(), (dir + "/none.ptp").c_str()), 0);
}

TEST(FileIdentity, TheLastNameOfAPathStartsAfterItsLastSeparator)
{
    struct name_case {
        const char *path;
        size_t offset;
    } cases[] = {
        {"name.ptp", 0}, {"dir/name.ptp", 4},  {"/name.ptp", 1}, {"a/b/", 4},
        {"", 0},         {"dir\\name.ptp", 0}, // a backslash is a letter of a name off Windows
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_name_offset(c.path), c.offset);
    }
}

} // namespace
