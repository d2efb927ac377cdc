/*
 * Runs the tool as a command line and gathers what it says, and builds or reads back the
 * catalogues, JSON texts and folder contents that tests compare. run hands a command to
 * startCommand, drains the pipe and only then asks finishCommand for the status. runLimited goes
 * through inLimitedChild instead, with a thread collecting standard error from a pipe. run leaves
 * standard error in udtool.err of the current folder and empties it each time, so a test reads it
 * before the next run.
 */
#include "support.h"

#include "limitedchild.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The command interpreter there takes the command line as wide characters
// (from the UTF-8 the tests write), and its pipe is read as bytes, CR LF and
// all.
FILE *startCommand(const std::string &command)
{
    const std::u8string utf8(command.begin(), command.end());
    return _wpopen(fs::path(utf8).c_str(), L"rb");
}
int finishCommand(FILE *pipe)
{
    return _pclose(pipe);
}
#else
FILE *startCommand(const std::string &command)
{
    return popen(command.c_str(), "r");
}
int finishCommand(FILE *pipe)
{
    // pclose gives a wait status, not an exit code; a shell ended by a signal comes out as -1.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

} // namespace

#ifdef _WIN32
// With backslashes, as the command interpreter there takes it.
const std::string kTool = fs::path(UDTOOL).make_preferred().string();
#else
const std::string kTool = UDTOOL;
#endif

ToolRun run(const std::string &arguments)
{
    const std::string command = kTool + " " + arguments + " 2>udtool.err";
    ToolRun result{-1, {}};
    FILE *pipe = startCommand(command);
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.out.append(buffer.data(), n);
    result.status = finishCommand(pipe);
    return result;
}

std::string seed(const std::string &name)
{
    return readFile((fs::path(SEEDS_DIR) / name).string());
}

std::string sample()
{
    return readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string());
}

#ifndef _WIN32
ToolRun runLimited(const std::string &line, rlim_t limit, int resource)
{
    // The messages come through a pipe, which no file-size limit cuts short,
    // read while the child runs so that it never waits on a full pipe.
    int said[2];
    if (pipe(said) != 0)
        return {-1, {}};
    std::string messages;
    std::thread reader([&messages, from = said[0]] {
        char buffer[4096];
        for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;)
            messages.append(buffer, static_cast<std::size_t>(n));
    });
    const ChildEnd end = inLimitedChild(
        [&said, &line] {
            close(said[0]);
            dup2(said[1], 2);
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
            return 127;
        },
        limit, resource, AtFileSizeLimit::Killed);
    // The reader sees the end only when no process holds the write end, so this copy must close
    // before join, or join would wait for ever.
    close(said[1]);
    reader.join();
    close(said[0]);
    return {end.signal ? -1 : end.status, messages};
}
#endif

std::string firstUnit(const std::string &exported)
{
    const std::size_t from = exported.find('{');
    // Braces inside a unit are indented, so the first one at the start of a line closes it; adding
    // 2 keeps that line end and brace.
    return exported.substr(from, exported.find("\n}", from) + 2 - from);
}

std::string withValue(std::string json, const std::string &key, const std::string &value)
{
    const std::string member = "\"" + key + "\": ";
    const std::size_t at = json.find(member);
    if (at == std::string::npos)
        throw std::runtime_error("no member " + key);
    const std::size_t from = at + member.size();
    // A value ends where its line does, and a comma there stays: in "titolo": "Uno", only "Uno" is
    // replaced.
    std::size_t to = json.find('\n', from);
    if (json[to - 1] == ',')
        --to;
    return json.replace(from, to - from, value);
}

std::string catalogueOf(int units, const std::vector<std::string> &narrative)
{
    std::string bytes;
    for (int i = 0; i < units; ++i)
        bytes += recordBytes(sampleFields("Unit\xE0 " + std::to_string(i)), narrative);
    return bytes;
}

std::map<std::string, std::string> filesUnder(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> entriesOf(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
