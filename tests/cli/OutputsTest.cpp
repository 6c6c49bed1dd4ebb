// What the tool's outputs may do to what their names lead to, charts read
// from a pipe, and inputs made to cost without end: each run as a process
// from a shell, in a folder of its own.

#include "CliProcess.h"
#include "TempFolder.h"
#include "UFileIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The fixture gives each test a folder of its own with a small chart, v.bmp, and a table,
// leads.txt. Chart keeps the bytes of v.bmp as first drawn, so a test can tell later whether a run
// changed the file.
class OutputsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test's body from running, so no test works on a missing
        // chart.
        ASSERT_EQ(Run({"sample", Path("v.bmp"), "--width", "300", "--height", "150"}).Status, 0);
        Chart = FileText(Dir / "v.bmp");
        WriteFileReplacing(Path("leads.txt"), "0.1\t0.2\t0.3\t0.4\t0.5\t0.6\n0.6\t0.5\t0.4\t0.3\t0.2\t0.1\n");
    }

    TCliRun Run(const std::vector<std::string>& args) { return RunTool(args, Dir); }

    // A shell line in the folder; "CLI" stands for the tool.
    TCliRun Shell(std::string line)
    {
        // Every CLI in the line is replaced, those inside file names too, so a line must keep
        // these three letters for the tool alone. The quotes allow a path with spaces.
        for (size_t at; (at = line.find("CLI")) != std::string::npos;)
            line.replace(at, 3, std::string("'") + TAVELLIN_CLI + "'");
        // The C locale keeps the system's error texts in the English the tests look for. The
        // brackets hold the whole line, with its pipes and background jobs, in one subshell: it
        // all runs after the cd, and the redirections catch the output of every part.
        const std::string command = "cd '" + Dir.string() + "' && LC_ALL=C && export LC_ALL && (" + line
            + ") >.stdout 2>.stderr";
        const int status = std::system(command.c_str());
        TCliRun run;
        // -1 means that the shell itself did not exit normally.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = FileText(Dir / ".stdout");
        run.Err = FileText(Dir / ".stderr");
        // The capture files must go before the return, or Names() would differ before and after a
        // run that wrote nothing.
        fs::remove(Dir / ".stdout");
        fs::remove(Dir / ".stderr");
        return run;
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // The listing includes dot files, so a hidden temporary shows up too, but it does not look
    // into subfolders. It is sorted because the iterator promises no order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempFolder Dir;
    std::string Chart;
};

TEST_F(OutputsTest, AnOutputThatIsAnInputIsAUsageErrorAndNothingIsWritten)
{
    // Both links lead to v.bmp under another name, so comparing the paths as text would not find
    // the clash.
    fs::create_hard_link(Dir / "v.bmp", Dir / "hard.bmp");
    fs::create_symlink("v.bmp", Dir / "soft.bmp");
    fs::create_directory(Dir / "frames");
    // The input lies where a frame would be written: in the last case no option names it, only the
    // folder it is in.
    fs::copy_file(Dir / "leads.txt", Dir / "frames" / "frame-0002.bmp");
    const std::vector<std::string> before = Names();
    struct TCase {
        std::vector<std::string> Args;
        const char* Option;
    };
    // The third case has a harmless --output beside the clashing --picture. Since Names() must
    // stay the same, out.txt may not appear either: the clash has to be found before the first
    // write.
    const TCase cases[] = {
        {{"digitize", "v.bmp", "--stop-after", "cluster", "--picture", "./v.bmp"}, "--picture"},
        {{"digitize", "v.bmp", "--output", "hard.bmp"}, "--output"},
        {{"digitize", "v.bmp", "--output", "out.txt", "--picture", "soft.bmp"}, "--picture"},
        {{"animate", "leads.txt", "--output", Path("leads.txt")}, "--output"},
        {{"animate", "frames/frame-0002.bmp", "--output", "a.gif", "--frames-dir", "frames"}, "--frames-dir"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
        std::string line = "CLI";
        for (const std::string& a : c.Args)
            line += " '" + a + "'";
        const TCliRun run = Shell(line);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(std::string(c.Option) + " '"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("is the input file"), std::string::npos) << run.Err;
        EXPECT_EQ(FileText(Dir / "v.bmp"), Chart);
        EXPECT_EQ(Names(), before);
    }
}

TEST_F(OutputsTest, EveryWriterReportsADeviceThatIsFull)
{
    // On Linux each write to /dev/full fails with "No space left on device", though opening it
    // succeeds.
    const std::vector<std::vector<std::string>> cases = {
        {"digitize", Path("v.bmp"), "--output", "/dev/full"},
        {"digitize", Path("v.bmp"), "--stop-after", "filter", "--picture", "/dev/full"},
        {"sample", "/dev/full", "--width", "100", "--height", "60"},
        {"animate", Path("leads.txt"), "--output", "/dev/full"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("Cannot write file \"/dev/full\". No space left on device"), std::string::npos) << run.Err;
    }
}

// The file size limit makes the write fail (the signal it sends is ignored):
// the error is reported, the old file stays whole and no temporary is left.
TEST_F(OutputsTest, AWriteStoppedByTheFileSizeLimitLeavesTheOldFileWhole)
{
    WriteFileReplacing(Path("old"), "old content");
    const std::vector<std::string> lines = {
        "CLI digitize v.bmp --output old",
        "CLI digitize v.bmp --stop-after cluster --picture old",
        "CLI sample old",
        "CLI animate leads.txt --output old --frames 200",
    };
    const std::vector<std::string> before = Names();
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The limit holds only in the subshell of this line: 4 x 512 = 2048 bytes for a file.
        const TCliRun run = Shell("ulimit -f 4 && " + line); // 4 blocks of 512 bytes
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("Cannot write file \"" + Path("old") + "\". File too large"), std::string::npos) << run.Err;
        EXPECT_EQ(FileText(Dir / "old"), "old content");
        EXPECT_EQ(Names(), before);
    }
}

// The temporary file has no name until it is whole, so not even a kill
// leaves one behind.
TEST_F(OutputsTest, ARunEndedByASignalLeavesTheOldFileAndNoTemporary)
{
    WriteFileReplacing(Path("a.gif"), "old");
    const std::vector<std::string> before = Names();
    // 2147483647 frames, the largest 32-bit int, cannot be done in the one second allowed. KILL
    // cannot be caught, so the tool gets no chance to tidy up.
    const TCliRun run = Shell("timeout -s KILL 1 CLI animate leads.txt --frames 2147483647 --output a.gif");
    EXPECT_NE(run.Status, 0);
    EXPECT_EQ(FileText(Dir / "a.gif"), "old");
    EXPECT_EQ(Names(), before);
}

TEST_F(OutputsTest, AChartFromAPipeReadsWhole)
{
    ASSERT_EQ(Run({"sample", Path("p.jpg"), "--width", "300", "--height", "150", "--jpeg"}).Status, 0);
    for (const char* chart : {"v.bmp", "p.jpg"}) {
        SCOPED_TRACE(chart);
        const TCliRun fromFile = Run({"digitize", Path(chart)});
        ASSERT_EQ(fromFile.Status, 0) << fromFile.Err;
        // A pipe cannot be rewound and does not tell its size, so the reader has to take the chart
        // in one pass.
        for (const char* name : {"-", "/dev/stdin"}) {
            SCOPED_TRACE(name);
            const TCliRun run = Shell(std::string("cat ") + chart + " | CLI digitize " + name + " --output out.txt");
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(FileText(Dir / "out.txt"), fromFile.Out);
        }
    }
    // Standard input can be read only once, so naming it twice is a usage error.
    EXPECT_EQ(Run({"digitize", "-", "-", "--output-dir", "d"}).Status, 2);
}

TEST_F(OutputsTest, AFifoOrTheProcessesOwnOutputGetsTheWholeText)
{
    const TCliRun expected = Run({"digitize", Path("v.bmp")});
    ASSERT_EQ(expected.Status, 0);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // Opening a fifo to write waits for a reader, so cat starts first, in the background. The wait
    // lets it finish got.txt before the test reads it.
    TCliRun run = Shell("cat fifo > got.txt & CLI digitize v.bmp --output fifo; wait");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FileText(Dir / "got.txt"), expected.Out);
    // Replacing the output by a rename would have left a regular file here.
    EXPECT_EQ(fs::symlink_status(Dir / "fifo").type(), fs::file_type::fifo);

    run = Shell("CLI digitize v.bmp --output /proc/self/fd/1 | cat");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, expected.Out);
}

TEST_F(OutputsTest, InputsWithoutEndOrOfNoSizeEndInAClearError)
{
    // A kilobyte of RLE bitmap once claimed a picture of 1 x 268,435,456.
    std::string rle = {'B', 'M', 0, 4, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 16, 1, 0, 8, 0,
        1, 0, 0, 0, 2, 0, 0, 0};
    // Zeros fill the header up to byte 62, where it says the pixel data start.
    rle.resize(62, '\0');
    // The length is given because the literal starts with a zero byte. The pair 0, 1 is the RLE
    // code for the end of the bitmap, so the data hold no pixels at all.
    rle += std::string("\0\1", 2);
    rle.resize(1024, '\0');
    WriteFileReplacing(Path("tall.bmp"), rle);
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        const char* Error;
    };
    // /dev/zero never ends and reports no useful size, so the limit has to be applied while
    // reading. Status 1 is a failed run, 2 a wrong command line.
    const TCase cases[] = {
        {{"digitize", "/dev/zero", "--jobs", "1"}, 1, "/dev/zero: Cannot read file \"/dev/zero\". It is larger than 512 MiB"},
        {{"leads", "/dev/zero"}, 1, "/dev/zero: Cannot read file \"/dev/zero\". It is larger than 16 MiB"},
        {{"animate", "/dev/zero", "--output", "a.gif"}, 1, "It is larger than 16 MiB"},
        {{"digitize", Path("tall.bmp")}, 1, "tall.bmp: Bitmap image is too large"},
        {{"animate", Path("leads.txt"), "--output", "a.gif", "--size", "65535x65535"}, 2,
            "--size takes WIDTHxHEIGHT, each from 1 to 4096, not '65535x65535'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(fs::exists(Dir / "a.gif"));
}

// The GIF goes out while the frames are made: a reader gets its bytes long
// before the last frame of a run that would never end, and the run ends
// once the reader has gone.
TEST_F(OutputsTest, TheAnimationStreamsItsFrames)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // head closes the fifo after 200000 bytes. "wait $!" returns the status of the tool in the
    // background, which would otherwise be lost behind head's.
    const TCliRun run = Shell("CLI animate leads.txt --output fifo --frames 1000000 & head -c 200000 fifo > got; wait $!");
    EXPECT_NE(run.Status, 0); // ended by the broken pipe
    const std::string got = FileText(Dir / "got");
    EXPECT_EQ(got.size(), 200000u);
    EXPECT_EQ(got.substr(0, 6), "GIF89a");
}

} // namespace
