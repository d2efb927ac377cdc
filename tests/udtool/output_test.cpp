// udtool's standard output: a failed write is a failure, a reader that goes
// away ends the command quietly.
#include "support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

struct OutputCase {
    const char *name;
    const char *arguments;
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

const OutputCase kOutputCases[] = {
    {"check", "check"},
    {"list", "list"},
    {"export_csv", "export --format csv"},
    {"export_json", "export --format json"},
    {"help", "--help"},
};

class Output : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Output, AWriteThatFailsIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full and a per-process file-size limit";
#else
    ScratchDir dir;
    writeFile("invio.dat", sample());
    // A device that is always full, and a file on a disk that fills up
    // after 10 bytes: either way the output is cut, and the status says so.
    const std::string command = std::string(UDTOOL) + " " + GetParam().arguments;
    for (const auto &[line, limit] :
         {std::pair{command + " >/dev/full", RLIM_INFINITY}, std::pair{command + " >out.txt", rlim_t{10}}}) {
        const ToolRun r = runLimited(line, limit);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_NE(r.out.find("udtool: standard output: scrittura non riuscita: disco pieno"), std::string::npos)
            << line << "\n"
            << r.out;
    }
#endif
}

TEST_P(Output, AReaderThatGoesAwayEndsItQuietly)
{
#ifdef _WIN32
    GTEST_SKIP() << "a closed pipe is reported by SIGPIPE on POSIX systems only";
#else
    ScratchDir dir;
    writeFile("invio.dat", sample());
    // Whether the tool is started with SIGPIPE at its default or ignored,
    // as some parents leave it: status 141 (128 + SIGPIPE), as a shell
    // reports `cat` in the same place, and nothing said.
    for (const bool ignored : {false, true}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]); // the reader is gone before the first write
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            dup2(ends[1], 1);
            const std::string line = std::string("exec ") + UDTOOL + " " + GetParam().arguments + " 2>udtool.err";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 141) << ignored;
        EXPECT_EQ(readFile("udtool.err"), "") << ignored;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Commands, Output, ::testing::ValuesIn(kOutputCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Output, ListIntoHeadGivesTheFirstTitleAndNoComplaint)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs bash and head";
#else
    ScratchDir dir;
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += recordBytes(sampleFields("Unit\xE0 numero " + std::to_string(i)), {"n"});
    writeFile("invio.dat", big);
    const std::string line = std::string("bash -c 'set -o pipefail; ") + UDTOOL +
                             " list | head -1 >first.txt; echo ${PIPESTATUS[0]} >status.txt' 2>udtool.err";
    ASSERT_EQ(std::system(line.c_str()), 0);
    EXPECT_EQ(readFile("first.txt"), "0\tUnità numero 0\n");
    EXPECT_EQ(readFile("status.txt"), "141\n");
    EXPECT_EQ(readFile("udtool.err"), "");
#endif
}
