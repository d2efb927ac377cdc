// udtool on a catalogue shared by many writers, and on a disk that fills up.
#include "support.h"

#include "limitedchild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The first unit of an export of the catalogue, under another title.
[[maybe_unused]] std::string unitJsonTitled(const std::string &title)
{
    std::string json = run("export --format json").out;
    json = json.substr(json.find("{"), json.find("\n},") - json.find("{") + 2);
    const std::string key = "\"titolo\": \"";
    // Points at the first character of the title, just past its opening quote. The title runs to
    // the next quote, so it must hold no escaped one, and the new title goes in as it is, so it
    // must need no JSON escaping.
    const std::size_t from = json.find(key) + key.size();
    json.replace(from, json.find('"', from) - from, title);
    return json;
}

} // namespace

TEST(Sharing, AddsAndReplacesAtOnceAllArrive)
{
#ifdef _WIN32
    GTEST_SKIP() << "the writers are started at once from a POSIX shell";
#else
    ScratchDir dir;
    writeFile("invio.dat", readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()));
    for (int i = 0; i < 12; ++i)
        writeFile(std::string("u").append(std::to_string(i)).append(".json"),
                  unitJsonTitled("Aggiunta " + std::to_string(i)));
    writeFile("r.json", unitJsonTitled("Sostituita"));
    std::string script = "(";
    for (int i = 0; i < 12; ++i)
        script += std::string(UDTOOL) + " add u" + std::to_string(i) + ".json & " + UDTOOL + " replace 0 r.json & ";
    script += "wait) 2>err.txt";
    // A bare wait returns 0 whatever the background writers returned, so a writer that failed
    // shows in err.txt or in the list, not here.
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(readFile("err.txt"), "");
    const ToolRun list = run("list");
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(list.out.find("\tAggiunta " + std::to_string(i) + "\n"), std::string::npos) << i;
    // One digit, a tab, ten letters and a line end make 13 characters.
    EXPECT_EQ(list.out.substr(0, 13), "0\tSostituita\n");
    // Nine sample units and twelve added; the twelve replacements all aim at unit 0 and leave the
    // count alone.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 9 + 12);
    EXPECT_EQ(run("check").status, 0);
#endif
}

TEST(Sharing, AFileSizeLimitFailsTheWriteInsteadOfKillingTheTool)
{
#ifdef _WIN32
    GTEST_SKIP() << "this system has no per-process file-size limit";
#else
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    writeFile("u.json", unitJsonTitled("Troppo"));
    // As a shell under prlimit starts it: the signal at its default.
    const ChildEnd end = inLimitedChild(
        [] {
            // execl returns only when the tool could not be started, and 127 then tells that apart
            // from the tool's own status 2.
            execl(UDTOOL, UDTOOL, "add", "u.json", static_cast<char *>(nullptr));
            return 127;
        },
        catalogue.size() + 100, RLIMIT_FSIZE, AtFileSizeLimit::Killed);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which kills by default; signal 0 shows that the
    // tool ended by itself.
    ASSERT_EQ(end.signal, 0) << "ended by signal " << end.signal;
    EXPECT_EQ(end.status, 2);
    EXPECT_EQ(readFile("invio.dat"), catalogue);
#endif
}
