// Times udtool as people run it, a process with its output going to
// /dev/null, on generated catalogues of several sizes side by side, each
// command next to a program that does the bare job:
//   export --format csv    against iconv -f cp1252 -t utf-8 of the same file
//   export --format json   against export --format csv
//   list                   against markerlines (the line after each marker,
//                          from an mmap)
//   add                    (an export of a fifth as many units) against cat >>
//                          of the same records plus one fsync, and against
//                          that plus a simdjson parse of the JSON file (when
//                          the bench is built with simdjson)
// and check, html and catalogues of empty records, whose time per byte shows
// whether a command stays linear in the size of the file. Runs of the
// commands take turns, and each figure is the median of a few.
//   udtool_bench [UNITS...]       (default 10000 100000 1000000)
#include "cataloguegenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with its output to the file descriptor given (/dev/null
// when -1) and waits for it. Stops the benchmark when it fails.
void spawn(const std::vector<std::string> &args, int out = -1)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out < 0)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // check says 1 when it finds something to report, which is no failure here.
    if (failed || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "failed: %s\n", args.front().c_str());
        std::exit(1);
    }
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A copy of a file (an empty file when from is empty) put on the disk, so
// that a later fsync flushes only what is timed.
void copySynced(const std::string &from, const std::string &to)
{
    if (from.empty())
        std::ofstream(to, std::ios::binary | std::ios::trunc);
    else
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    const int fd = open(to.c_str(), O_WRONLY);
    fsync(fd);
    close(fd);
}

// Units whose lines are all empty: the marker, 43 empty fields, the end.
void generateEmptyRecords(const std::string &path, int units)
{
    std::string record = "\xE7\r\n";
    for (int i = 0; i < 43; ++i)
        record += "\r\n";
    record += "\xA7\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < units; ++i)
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
}

struct Job {
    std::string name;
    std::function<void()> prepare; // not timed
    std::function<void()> run;
};

// The median time of each job, the jobs taking turns.
std::map<std::string, double> timeTogether(const std::vector<Job> &jobs, int repeats)
{
    std::map<std::string, std::vector<double>> times;
    for (int r = 0; r < repeats; ++r) {
        for (const Job &job : jobs) {
            if (job.prepare)
                job.prepare();
            const auto start = Clock::now();
            job.run();
            times[job.name].push_back(millisecondsSince(start));
        }
    }
    std::map<std::string, double> medians;
    for (auto &[name, t] : times) {
        std::sort(t.begin(), t.end());
        medians[name] = t[t.size() / 2];
    }
    return medians;
}

struct Size {
    int units;
    double bytes;      // of the catalogue
    double emptyBytes; // of the catalogue of empty records
    std::map<std::string, double> ms;
};

Size measure(int units)
{
    const std::string u = UDTOOL;
    const std::string n = std::to_string(units);
    const std::string catalogue = "invio-" + n + ".dat";
    const std::string empty = "vuote-" + n + ".dat";
    const std::string part = "parte-" + n + ".dat";
    const std::string json = "parte-" + n + ".json";
    generateCatalogue(catalogue, units);
    generateEmptyRecords(empty, units);
    // What add adds: a fifth as many other units, as export writes them.
    generateCatalogue(part, std::max(1, units / 5), 2);
    {
        const int fd = open(json.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        spawn({u, "export", "--format", "json", part}, fd);
        close(fd);
    }
    Size size{units, static_cast<double>(fs::file_size(catalogue)), static_cast<double>(fs::file_size(empty)), {}};
    const int repeats = units >= 1000000 ? 3 : 5;

    const auto command = [](std::string name, std::vector<std::string> args) {
        return Job{std::move(name), {}, [args] { spawn(args); }};
    };
    std::vector<Job> jobs = {
        command("iconv", {"iconv", "-f", "cp1252", "-t", "utf-8", catalogue}),
        command("csv", {u, "export", "--format", "csv", catalogue}),
        command("json", {u, "export", "--format", "json", catalogue}),
        command("markerlines", {MARKERLINES, catalogue}),
        command("list", {u, "list", catalogue}),
        command("check", {u, "check", catalogue}),
        command("empty check", {u, "check", empty}),
        command("empty list", {u, "list", empty}),
        command("empty csv", {u, "export", "--format", "csv", empty}),
        command("empty json", {u, "export", "--format", "json", empty}),
        Job{"cat", [&] { copySynced(catalogue, "destinazione.dat"); },
            [&] {
                const int fd = open("destinazione.dat", O_WRONLY | O_APPEND);
                spawn({"cat", part}, fd);
                fsync(fd);
                close(fd);
            }},
        Job{"add", [&] { copySynced(catalogue, "destinazione.dat"); },
            [&] {
                spawn({u, "add", "--file", "destinazione.dat", json});
            }},
        Job{"cat to empty", [] { copySynced("", "destinazione.dat"); },
            [&] {
                const int fd = open("destinazione.dat", O_WRONLY | O_APPEND);
                spawn({"cat", part}, fd);
                fsync(fd);
                close(fd);
            }},
        Job{"add to empty", [] { copySynced("", "destinazione.dat"); },
            [&] {
                spawn({u, "add", "--file", "destinazione.dat", json});
            }},
    };
#ifdef JSONPARSE
    // The bare job of add: parse the JSON, append the records, flush once.
    const auto parseAndAppend = [&] {
        spawn({JSONPARSE, json});
        const int fd = open("destinazione.dat", O_WRONLY | O_APPEND);
        spawn({"cat", part}, fd);
        fsync(fd);
        close(fd);
    };
    jobs.push_back(Job{"parse cat", [&] { copySynced(catalogue, "destinazione.dat"); }, parseAndAppend});
    jobs.push_back(Job{"parse cat to empty", [] { copySynced("", "destinazione.dat"); }, parseAndAppend});
#endif
    size.ms = timeTogether(jobs, repeats);
    // The web catalogue, made fresh each time (removing the last is not timed).
    const auto html = timeTogether({Job{"html", [] { fs::remove_all("web"); },
                                        [&] {
                                            spawn({u, "html", "--out", "web", catalogue});
                                        }}},
                                   units >= 1000000 ? 1 : 3);
    size.ms["html"] = html.at("html");
    for (const std::string &file : {catalogue, empty, part, json, std::string("destinazione.dat")})
        fs::remove(file);
    fs::remove_all("web");
    return size;
}

void row(const std::vector<Size> &sizes, const char *label, const char *job, bool empty = false)
{
    std::printf("%-40s", label);
    for (const Size &s : sizes) {
        const double ms = s.ms.at(job);
        std::printf("  %9.1f ms %5.2f ns/B", ms, ms * 1e6 / (empty ? s.emptyBytes : s.bytes));
    }
    std::printf("\n");
}

// goal is false for a ratio shown for comparison only.
void ratio(const std::vector<Size> &sizes, const char *label, const char *job, const char *yardstick, bool goal = true)
{
    std::printf("%-40s", label);
    for (const Size &s : sizes)
        std::printf("  %9.2f x%12s", s.ms.at(job) / s.ms.at(yardstick), "");
    std::printf(goal ? "  goal <= 1.5\n" : "\n");
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10000, 100000, 1000000};

    const fs::path dir = fs::temp_directory_path() / "orbelo-udtool-bench";
    fs::create_directories(dir);
    fs::current_path(dir);
    std::vector<Size> sizes;
    for (int units : counts) {
        std::fprintf(stderr, "measuring %d units...\n", units);
        sizes.push_back(measure(units));
    }

    std::printf("%-40s", "");
    for (const Size &s : sizes)
        std::printf("  %9d units, %7.1f MB", s.units, s.bytes / 1e6);
    std::printf("\n");
    row(sizes, "iconv -f cp1252 -t utf-8", "iconv");
    row(sizes, "udtool export --format csv", "csv");
    ratio(sizes, "  csv / iconv", "csv", "iconv");
    row(sizes, "udtool export --format json", "json");
    ratio(sizes, "  json / csv", "json", "csv");
    row(sizes, "markerlines (titles from an mmap)", "markerlines");
    row(sizes, "udtool list", "list");
    ratio(sizes, "  list / markerlines", "list", "markerlines");
    row(sizes, "udtool check", "check");
    row(sizes, "cat >> catalogue + fsync (1/5 units)", "cat");
    row(sizes, "udtool add to the catalogue (1/5 units)", "add");
    ratio(sizes, "  add / (cat >> + fsync)", "add", "cat", false);
    row(sizes, "cat >> empty file + fsync", "cat to empty");
    row(sizes, "udtool add to an empty catalogue", "add to empty");
    ratio(sizes, "  add / (cat >> + fsync)", "add to empty", "cat to empty", false);
#ifdef JSONPARSE
    row(sizes, "simdjson parse + cat >> catalogue + fsync", "parse cat");
    ratio(sizes, "  add / (parse + cat >> + fsync)", "add", "parse cat");
    row(sizes, "simdjson parse + cat >> empty + fsync", "parse cat to empty");
    ratio(sizes, "  add to empty / (parse + cat >> + fsync)", "add to empty", "parse cat to empty");
#else
    std::printf("(built without simdjson: add is not timed against a JSON parse)\n");
#endif
    row(sizes, "udtool html (fresh folder)", "html");
    std::printf("empty records (marker, 43 empty lines, end)\n");
    row(sizes, "udtool check", "empty check", true);
    row(sizes, "udtool list", "empty list", true);
    row(sizes, "udtool export --format csv", "empty csv", true);
    row(sizes, "udtool export --format json", "empty json", true);

    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
