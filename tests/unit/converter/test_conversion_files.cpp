// The files of a conversion: the output written whole or not at all (a
// temporary file renamed into place), outputs and sources that are not
// regular files, outputs that are symbolic links, permissions, faults of
// writes, closes, renames and reads (through tests/fault/), a source cut
// short while it is read, and the time estimate's read errors.
#include "conversion_driver.h"
#include "line_reader.h"
#include "test_conversion_support.h"
#include "time_estimate.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(H33_FAULT_INJECTION)
extern "C" void h33_fault_reset(void);
#endif

namespace {

// A program of `count` numbered blocks without a move (nothing is inserted
// after them), about 8 bytes a block.
std::string plain_program(int count)
{
    std::string text = "(HEADER)\n%\n";
    for (int i = 1; i <= count; i++)
        text += "N" + std::to_string(i) + "M08\n";
    return text;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const fs::path &path)
{
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ConversionFiles : public ConversionTest {
protected:
    fs::path source, output;
    std::string program;   // the source's text
    std::string converted; // what the conversion of `program` gives

    void SetUp() override
    {
        ConversionTest::SetUp();
        source = dir / "source.ptp";
        output = dir / "output.up";
        program = plain_program(20000); // about 170 kB: several reads and writes
        write_all(source, program);
        ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
        converted = read_all(output);
        fs::remove(output);
    }
    void TearDown() override
    {
        unsetenv("H33_FAULT");
        ConversionTest::TearDown();
    }

    // Nothing but the source and the names listed is left in the folder.
    void expect_only(std::vector<std::string> names)
    {
        names.push_back("source.ptp");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names_in(dir), names);
    }
};

// An existing output is replaced, not rewritten in place: a reader that
// opened it before still reads the old program whole, and the output then
// holds the whole new program.
TEST_F(ConversionFiles, AnExistingOutputIsReplacedWhole)
{
    const std::string old_program = plain_program(30000);
    write_all(output, old_program);
    std::ifstream reader(output, std::ios::binary);
    ASSERT_TRUE(reader.good());
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    std::ostringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), old_program);
    EXPECT_EQ(read_all(output), converted);
    expect_only({"output.up"});
}

// A new output gets what a plain create gives (0666 less the umask); an
// existing one keeps its mode.
TEST_F(ConversionFiles, PermissionsOfNewAndExistingOutputs)
{
    mode_t saved = umask(027);
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    EXPECT_EQ(mode_of(output), 0640u);
    umask(022);
    chmod(output.c_str(), 0604);
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    EXPECT_EQ(mode_of(output), 0604u);
    umask(saved);
    EXPECT_EQ(read_all(output), converted);
}

// A link stays a link: the file it leads to (through a chain of links,
// relative or absolute, or a file still to be made) receives the program.
TEST_F(ConversionFiles, AnOutputThatIsALinkWritesItsTarget)
{
    fs::create_directories(dir / "programs");
    struct link_case {
        const char *what;
        fs::path link, link_to;          // a link at `link` to `link_to`
        fs::path second_link, second_to; // and another one, when not empty
        fs::path target;                 // the file that receives the program
        bool target_exists;
    } cases[] = {
        {"relative link to an existing file",
         dir / "out.up",
         "programs/real.up",
         {},
         {},
         dir / "programs" / "real.up",
         true},
        {"absolute link to a new file",
         dir / "out.up",
         dir / "programs" / "new.up",
         {},
         {},
         dir / "programs" / "new.up",
         false},
        {"chain of two links", dir / "out.up", "middle.up", dir / "middle.up", "programs/end.up",
         dir / "programs" / "end.up", true},
    };
    for (const link_case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "programs");
        fs::create_directories(dir / "programs");
        fs::remove(c.link);
        fs::create_symlink(c.link_to, c.link);
        if (!c.second_link.empty()) {
            fs::remove(c.second_link);
            fs::create_symlink(c.second_to, c.second_link);
        }
        if (c.target_exists)
            write_all(c.target, "old program\n");
        ASSERT_EQ(Ptp_to_up(source.c_str(), c.link.c_str()), 0);
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.link_to);
        EXPECT_EQ(read_all(c.target), converted);
        EXPECT_EQ(names_in(dir / "programs"), std::vector<std::string>{c.target.filename()});
        fs::remove(c.second_link);
    }
    fs::create_symlink("loop.up", dir / "loop.up");
    EXPECT_EQ(Ptp_to_up(source.c_str(), (dir / "loop.up").c_str()), -2);
}

// Outputs that are not regular files or new names are refused before
// anything is written; sources that are not regular files before anything
// is opened (a FIFO would wait for a writer).
TEST_F(ConversionFiles, PathsThatAreNotRegularFilesAreRefused)
{
    fs::create_directories(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir / "link-to-fifo");
    for (const fs::path &bad :
         {dir / "folder", dir / "fifo", dir / "link-to-fifo", fs::path("/dev/null")}) {
        SCOPED_TRACE(bad.string());
        EXPECT_EQ(Ptp_to_up(source.c_str(), bad.c_str()), -2);
        EXPECT_EQ(valtor.state.reader.file, nullptr);
        EXPECT_EQ(valtor.state.output_file, nullptr);
        write_all(output, "kept\n");
        EXPECT_EQ(Ptp_to_up(bad.c_str(), output.c_str()), -1);
        EXPECT_EQ(read_all(output), "kept\n");
        fs::remove(output);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    expect_only({"fifo", "folder", "link-to-fifo"});
}

// A source cut short while it is read is a failed read.
TEST_F(ConversionFiles, ASourceThatEndsBeforeItsSizeIsAReadFailure)
{
    ASSERT_EQ(open_source(source.c_str()), 0);
    char line[block_text_size];
    ASSERT_NE(read_source_piece(line), nullptr); // the buffer is filled once
    fs::resize_file(source, program.size() / 2);
    long pieces = 1;
    while (read_source_piece(line) != nullptr)
        pieces++;
    EXPECT_LT(pieces, 20002);
    EXPECT_EQ(close_source(), -1);
    EXPECT_EQ(valtor.state.reader.file, nullptr);

    // Read whole, the same file is no failure; nor is one that grew.
    ASSERT_EQ(open_source(source.c_str()), 0);
    std::ofstream(source, std::ios::app) << "N9M08\n";
    while (read_source_piece(line) != nullptr) {
    }
    EXPECT_EQ(close_source(), 0);
}

#if defined(H33_FAULT_INJECTION)
// Faults on the way: the conversion fails with its result, and no file is
// left that could pass for the program, neither at the output (an old
// program there is removed) nor beside it.
TEST_F(ConversionFiles, FaultsLeaveNoProgram)
{
    struct fault_case {
        const char *fault; // H33_FAULT
        int result;
    } cases[] = {
        {"write:output.up", -2},     // the first write of the program
        {"write:output.up:2", -2},   // a write in the middle
        {"close:output.up", -2},     // the close, the data written
        {"rename:output.up", -2},    // the rename into place
        {"read:source.ptp:1", -1},   // a read of the source in the middle
        {"shrink:source.ptp:1", -1}, // the source cut to half while it is read
    };
    for (const fault_case &c : cases) {
        SCOPED_TRACE(c.fault);
        write_all(source, program);
        write_all(output, "old program\n");
        h33_fault_reset();
        setenv("H33_FAULT", c.fault, 1);
        EXPECT_EQ(Ptp_to_up(source.c_str(), output.c_str()), c.result);
        unsetenv("H33_FAULT");
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(valtor.state.reader.file, nullptr);
        EXPECT_EQ(valtor.state.output_file, nullptr);
        expect_only({});
    }
    // A fault that hits nothing leaves the conversion as it was.
    write_all(source, program);
    setenv("H33_FAULT", "write:elsewhere", 1);
    EXPECT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    EXPECT_EQ(read_all(output), converted);
}

// A failed run through a link removes the old program the link leads to;
// the link stays.
TEST_F(ConversionFiles, AFailedRunThroughALinkKeepsTheLink)
{
    write_all(dir / "real.up", "old program\n");
    fs::create_symlink("real.up", output);
    h33_fault_reset();
    setenv("H33_FAULT", "write:real.up:1", 1);
    EXPECT_EQ(Ptp_to_up(source.c_str(), output.c_str()), -2);
    unsetenv("H33_FAULT");
    EXPECT_TRUE(fs::is_symlink(output));
    EXPECT_FALSE(fs::exists(dir / "real.up"));
    expect_only({"output.up"});
}

// A read error in the time estimate is a failure, not the end of the
// program: -1 and no time.
TEST_F(ConversionFiles, AReadErrorOfTheTimeEstimateIsAFailure)
{
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    valtor.settings.acceleration = 50.0f;
    ASSERT_EQ(Time_cnt(output.c_str()), 0);
    const float whole_time2 = valtor.state.program_time2;
    ASSERT_GT(whole_time2, 0.0f);
    for (const char *fault : {"read:output.up:1", "shrink:output.up:1"}) {
        SCOPED_TRACE(fault);
        write_all(output, converted);
        h33_fault_reset();
        setenv("H33_FAULT", fault, 1);
        EXPECT_EQ(Time_cnt(output.c_str()), -1);
        unsetenv("H33_FAULT");
        EXPECT_EQ(valtor.state.program_time, 0.0f);
        EXPECT_EQ(valtor.state.program_time2, 0.0f);
        EXPECT_EQ(valtor.state.reader.file, nullptr);
    }
}
#endif

// A Ctrl-Z (0x1A) ends a file in Windows' text mode: as the very last byte
// (old editors' end-of-file mark) it is left out, on every system; anywhere
// else the source is refused before a line is read, with a counted error
// naming the Ctrl-Z's line, so that no system converts a program cut short.
TEST_F(ConversionFiles, ACtrlZBeforeTheEndRefusesTheSourceAndOneAtTheVeryEndIsLeftOut)
{
    const std::string last_block = "N20000M08\n";
    ASSERT_EQ(program.substr(program.size() - last_block.size()), last_block);
    const std::string before_last = program.substr(0, program.size() - last_block.size());
    // The program's lines: "(HEADER)", "%", then N1..N20000 on lines 3..20002.
    struct ctrl_z_case {
        const char *name;
        std::string text;
        long line; // where the message places the Ctrl-Z; 0: the source is accepted
    } cases[] = {
        {"the very last byte", program + "\x1A", 0},
        {"before the last line", before_last + "\x1A" + last_block, 20002},
        {"two at the end", program + "\x1A\x1A", 20003},
        {"within the last line, no line end after", before_last + "N20000M\x1A" "08", 20002},
        {"in the header", "(HEADER)\n\x1A" + program.substr(9), 2},
    };
    for (const ctrl_z_case &c : cases) {
        SCOPED_TRACE(c.name);
        write_all(source, c.text);
        sim_reset();
        valtor.error_count = 0;
        int result = Ptp_to_up(source.c_str(), output.c_str());
        if (c.line == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(read_all(output), converted);
            EXPECT_EQ(valtor.error_count, 0);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(fs::exists(output));
            EXPECT_EQ(valtor.error_count, 1);
            EXPECT_NE(listing().find("Ctrl-Z (байт 0x1A) в строке " + std::to_string(c.line) + ","),
                      std::string::npos)
                << listing();
        }
        fs::remove(output);
    }
}

// The closing Ctrl-Z is left out wherever the reads of the file end: here
// it is the last byte of the reader's second full buffer.
TEST_F(ConversionFiles, ACtrlZThatEndsAFullBufferIsLeftOut)
{
    const size_t whole = 2 * sizeof valtor.state.reader.buffer;
    std::string padded = program.substr(0, whole - 1);
    padded.resize(padded.rfind('\n') + 1);
    padded = "(" + std::string(whole - 1 - padded.size() - 3, 'P') + ")\n" + padded;
    ASSERT_EQ(padded.size() + 1, whole);
    write_all(source, padded);
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    const std::string expected = read_all(output);
    write_all(source, padded + "\x1A");
    ASSERT_EQ(Ptp_to_up(source.c_str(), output.c_str()), 0);
    EXPECT_EQ(read_all(output), expected);
}

// The temporary file beside the output fits wherever the output does: an
// output whose path is one short of the longest the system takes (PATH_MAX
// with its terminator), with a short name at the end of folders of long
// names, is written, though ".NAME.PID-N.tmp" beside it would be longer than
// the system takes.
TEST_F(ConversionFiles, AnOutputAtTheLongestPathTheSystemTakesIsWritten)
{
    const std::string name = "part0001.h33"; // 12 characters
    std::string folder = dir.string();
    while (folder.size() + 1 + 200 < (size_t)PATH_MAX - 1 - name.size() - 1) {
        folder += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    // The last folder fills the path up.
    folder += "/" + std::string(PATH_MAX - 1 - name.size() - 1 - folder.size() - 1, 'e');
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
    const std::string longest = folder + "/" + name;
    ASSERT_EQ(longest.size(), (size_t)PATH_MAX - 1);
    // The system makes a file there.
    FILE *made = std::fopen(longest.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    ASSERT_EQ(std::remove(longest.c_str()), 0);

    ASSERT_EQ(Ptp_to_up(source.c_str(), longest.c_str()), 0);
    EXPECT_EQ(read_all(longest), converted);
    std::remove(longest.c_str());
    EXPECT_TRUE(fs::is_empty(folder)) << "a temporary file was left";
}

// The time estimate opens only a regular file (a FIFO would hold it).
TEST_F(ConversionFiles, TheTimeEstimateRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const fs::path &bad : {dir / "fifo", dir, fs::path("/dev/zero")}) {
        SCOPED_TRACE(bad.string());
        EXPECT_EQ(Time_cnt(bad.c_str()), -1);
        EXPECT_EQ(valtor.state.reader.file, nullptr);
    }
}

} // namespace
