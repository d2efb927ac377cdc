#pragma once

// What the udtool tests share: the real tool run on files in a scratch
// folder, the catalogues and units they start from, and a look at the files
// a run leaves.
#include "scratchdir.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
};

// The tool's path as the system's command interpreter takes it.
extern const std::string kTool;

// Runs the tool with a command line's arguments: its standard output comes
// back, its standard error goes to udtool.err in the current folder.
ToolRun run(const std::string &arguments);

// A fixture catalogue of the fuzz seeds, and the sample catalogue.
std::string seed(const std::string &name);
std::string sample();

#ifndef _WIN32
// Runs a shell command line in a child whose files may not grow past limit
// bytes, as on a disk that fills up (or with another resource limited, such
// as its memory). What it says comes back through a pipe, which no such
// limit cuts short.
ToolRun runLimited(const std::string &line, rlim_t limit, int resource = RLIMIT_FSIZE);
#endif

// The first unit of an export, as a JSON object of its own.
std::string firstUnit(const std::string &exported);

// The JSON with the value of one member (on a line of its own) changed.
std::string withValue(std::string json, const std::string &key, const std::string &value);

// A catalogue of units titled "Unità 0", "Unità 1"..., each with the same
// narrative.
std::string catalogueOf(int units, const std::vector<std::string> &narrative = {"narrazione"});

// Every file under a folder, by its path there, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path &folder);

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const fs::path &folder);
