// udtool html: the web catalogue, as files and in a browser, and the folder
// it writes, which it replaces whole and only when it is its own.
#include "support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The checks on the files come first and hold on every system; the second half needs a browser and
// is skipped without one. A failure in the first half still counts then, because gtest reports a
// test that both failed and skipped as failed.
TEST(Html, AWebCatalogueThatWorksFromAFolder)
{
    ScratchDir dir;
    const std::string sample = (fs::path(EXAMPLES_DIR) / "invio.dat").string();
    ASSERT_EQ(run("html --out web " + sample).status, 0);
    const std::string index = readFile("web/index.html");
    EXPECT_EQ(index.rfind("<!DOCTYPE html>\n<html lang=\"it\">", 0), 0u);
    EXPECT_NE(index.find("<label for=\"cerca\">"), std::string::npos);
    // The text is searched for anywhere in the page, not just in links, so a sample title or a
    // template comment containing "http" would fail here too.
    EXPECT_EQ(index.find("http"), std::string::npos) << "no external resource";
    const std::string titles = run("list " + sample).out;
    int count = 0;
    // A line of the list is number, tab, title, so a tab marks where a title starts: in "0\tUno\n"
    // the tab is at 1 and the line end at 5, giving a length of 5 - 1 - 1 = 3. The count goes up
    // after the body has run, so inside it count is the number of the unit at hand.
    for (std::size_t at = 0; (at = titles.find('\t', at)) != std::string::npos; ++count) {
        const std::string title = titles.substr(at + 1, titles.find('\n', at) - at - 1);
        at += 1;
        std::string shown = title;
        // The loop ends because the replacement holds no apostrophe itself. No other character is
        // escaped here, so a sample title with & or < in it would need its own replacement.
        for (std::size_t q; (q = shown.find('\'')) != std::string::npos;)
            shown.replace(q, 1, "&#39;");
        EXPECT_NE(index.find(">" + shown + "</a>"), std::string::npos) << title;
        EXPECT_TRUE(fs::exists("web/unita/000/unita-" + std::to_string(count) + ".html"));
    }
    // This number is tied to the sample catalogue and appears again below in "9 unità su 9" and "1
    // unità su 9"; a unit added to the sample changes all three.
    EXPECT_EQ(count, 9);
    EXPECT_NE(readFile("web/unita/000/unita-6.html").find("<h1>La cartina del mio quartiere</h1>"), std::string::npos);

    // In a browser: every title is listed, and the search finds a unit.
#ifdef _WIN32
    const char *browser = nullptr; // the build machine's browser is not started from Windows
#else
    const char *browser = fs::exists("/usr/bin/chromium") ? "/usr/bin/chromium" : nullptr;
#endif
    if (!browser)
        GTEST_SKIP() << "chromium is not installed";
    // The profile lies in the scratch folder, so a run starts with no state from an earlier one.
    // --dump-dom prints the document after the page's scripts have run, which is what makes the
    // search's result visible to the test.
    const std::string flags = " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --user-data-dir=" +
                              (dir.path() / "profile").string() + " --dump-dom ";
    // Opens the index by its file address, with the query after it, and returns the resulting
    // document. The single quotes keep the shell from treating the ? of the query as a pattern.
    const auto dom = [&](const std::string &query) {
        const std::string command = std::string(browser) + flags + "'file://" +
                                    (dir.path() / "web/index.html").string() + query + "' 2>/dev/null";
        std::string out;
        FILE *pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        // The pipe is tested in the loop's condition, so when popen fails the loop is passed over
        // and the text stays empty, which then fails the searches below.
        for (std::size_t n; pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            out.append(buffer.data(), n);
        if (pipe)
            pclose(pipe);
        return out;
    };
    const std::string all = dom("");
    EXPECT_NE(all.find("9 unità su 9"), std::string::npos) << all.substr(0, 2000);
    // The query is in capitals and the title in small letters, so this also shows that the search
    // ignores case.
    const std::string found = dom("?q=QUARTIERE");
    EXPECT_NE(found.find("1 unità su 9"), std::string::npos);
    EXPECT_NE(found.find("<a href=\"unita/000/unita-6.html\">La cartina del mio quartiere</a>"), std::string::npos);
    // The dumped document includes elements hidden by a style, so a row merely hidden would still
    // be found here: rows that do not match have to be gone from the list.
    EXPECT_EQ(found.find("unita/000/unita-0.html"), std::string::npos) << "only the units found are listed";
}

// ---- the web catalogue's folder ---------------------------------------------

// Searches, paging, the search in the address, phones, print and an axe-core
// audit, in Chromium driven by tests/web/catalogue-test.mjs (its packages come
// with "npm ci --prefix tests/web", which scripts/run-tests.sh runs).
// Texts that look like markup are shown as text: escaped in the index's rows
// and on the unit's page, and kept whole, as a JavaScript string, in the
// search data, which is a script file of its own.
TEST(Html, MarkupInAUnitIsShownAsText)
{
    ScratchDir dir;
    std::vector<std::string> fields = sampleFields("<b>x</b> & co");
    // The places in the vector are those of the record's fields, so a change in the field order of
    // sampleFields has to be followed here. Between them the texts hold the five characters that
    // need escaping: <, >, &, and both kinds of quote.
    fields[7] = "Lettura <e> \"scrittura\" & 'calcolo'"; // area
    fields[6] = "1<2";                                   // classe
    writeFile("invio.dat", recordBytes(fields, {"<i>n</i>"}));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    const std::string index = readFile("web/index.html");
    const std::string page = readFile("web/unita/000/unita-0.html");
    const std::string title = "&lt;b&gt;x&lt;/b&gt; &amp; co";
    const std::string area = "Lettura &lt;e&gt; &quot;scrittura&quot; &amp; &#39;calcolo&#39;";
    // The elements of a braced list in a range-for must share one type. The others are strings by
    // concatenation, so the plain literal is wrapped in std::string to match.
    for (const std::string &shown : {"<a href=\"unita/000/unita-0.html\">" + title + "</a>", "\">" + area + "</td>",
                                     std::string("\">1&lt;2</td>")})
        EXPECT_NE(index.find(shown), std::string::npos) << shown;
    for (const std::string &shown : {"<title>" + title + " — ", "<h1>" + title + "</h1>", "<dd>" + area + "</dd>",
                                     std::string("<dd>1&lt;2</dd>"), std::string("<p>&lt;i&gt;n&lt;/i&gt;</p>")})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    // The raw forms may occur nowhere in either file, so the page templates themselves cannot use
    // a bare <b> or <i> without breaking this check.
    for (const char *markup : {"<b>", "<e>", "<i>", "1<2"}) {
        EXPECT_EQ(index.find(markup), std::string::npos) << markup;
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    }
    // In the script the texts keep < and & as they are, while double quotes get a backslash and
    // the end of a text is the two characters \n. The comparison stops after the area, so the
    // ability and class that follow are not pinned here.
    const std::string script = readFile("web/ricerca/r000/r0.js");
    EXPECT_EQ(script.rfind("catalogoParte(\"r0\",\"<b>x</b> & co\\nLettura <e> \\\"scrittura\\\" & 'calcolo'\\n", 0),
              0u)
        << script;
}

TEST(Html, SearchesPagesPhonesPrintAndAccessibilityInABrowser)
{
#ifdef _WIN32
    GTEST_SKIP() << "the browser test runs on the build machine";
#else
    // The scripts are found beside the examples folder, through its parent, because the test
    // itself works in a scratch folder.
    const fs::path scripts = fs::path(EXAMPLES_DIR).parent_path() / "tests" / "web";
    if (!fs::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "chromium is not installed";
    if (!fs::exists(scripts / "node_modules" / "puppeteer-core") || !fs::exists(scripts / "node_modules" / "axe-core"))
        GTEST_SKIP() << "the browser test's packages are not installed: npm ci --prefix " << scripts.string();
    ScratchDir dir;
    ASSERT_EQ(run("html --out esempio " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).status, 0);
    // Past the first page, with a unit of words too long for a phone's line
    // (the last too long for the search's tree, which every search reads)
    // and one whose title looks like markup.
    std::string word;
    // The word has 26 letters, so eight of them make one unbroken run of 208. The 25 repeats below
    // make 5200 letters, and "zanzibar" at the end brings that word to 5208.
    for (int i = 0; i < 8; ++i)
        word += "precipitevolissimevolmente";
    std::string junk;
    for (int i = 0; i < 25; ++i)
        junk += word;
    // The records are joined to the 450 made first, so the unit of long words is number 450 and
    // the one with markup in its title is 451.
    writeFile("grande.dat",
              catalogueOf(450) + recordBytes(sampleFields("Parola " + word), {word + word, junk + "zanzibar"}) +
                  recordBytes(sampleFields("Virgolette \"doppie\", \\ e </script><b>grassetto</b>"), {"n"}));
    ASSERT_EQ(run("html --out grande grande.dat").status, 0) << readFile("udtool.err");

    // The error stream is joined to the output, so that a failure message shows what node itself
    // complained of as well as the results.
    const std::string command =
        "node '" + (scripts / "catalogue-test.mjs").string() + "' /usr/bin/chromium esempio grande 2>&1";
    std::string said;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        said.append(buffer.data(), n);
    // pclose waits for the script and returns a wait status, not an exit code, hence the two
    // macros: a script killed by a signal fails as well. The search for "not ok" catches a failed
    // check even if node should exit with 0.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said.find("not ok"), std::string::npos) << said;
#endif
}

TEST(Html, NeverWritesIntoAFolderItDidNotMake)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    fs::create_directory("web");
    writeFile("web/index.html", "la mia pagina");
    writeFile("web/note.txt", "appunti");
    // The error file is made before the folder is listed; otherwise the run would create it and
    // the two listings would differ for that reason alone.
    writeFile("udtool.err", "");
    const auto before = entriesOf(".");
    EXPECT_EQ(run("html --out web").status, 2);
    EXPECT_NE(readFile("udtool.err").find("web: la cartella non è vuota e non è un catalogo web fatto da udtool html"),
              std::string::npos)
        << readFile("udtool.err");
    EXPECT_EQ(filesUnder("web"),
              (std::map<std::string, std::string>{{"index.html", "la mia pagina"}, {"note.txt", "appunti"}}));
    EXPECT_EQ(entriesOf("."), before);

    writeFile("file", "x");
    EXPECT_EQ(run("html --out file").status, 2);
    EXPECT_EQ(readFile("file"), "x");

    // An empty folder is taken, and becomes the catalogue's.
    fs::create_directory("vuota");
    EXPECT_EQ(run("html --out vuota").status, 0) << readFile("udtool.err");
    EXPECT_TRUE(fs::exists("vuota/index.html"));
}

TEST(Html, ARunReplacesItsOwnCatalogueWhole)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(12));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // Going from 12 units to 3 leaves pages 3 to 11 without a unit, so a run that merely wrote
    // over the old files would leave them behind. The second run also names the folder with a
    // slash at its end, which has to mean the same folder.
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web/").status, 0) << readFile("udtool.err");
    std::set<std::string> names;
    for (const auto &[name, bytes] : filesUnder("web"))
        names.insert(name);
    // The whole set of names is compared, so a stale page fails the test just as a lacking one
    // does. The listing after it shows that no working folder or lock file stays beside the
    // target.
    EXPECT_EQ(names, (std::set<std::string>{".udtool-html", "index.html", "ricerca.js", "ricerca/p000/p0.js",
                                            "ricerca/r000/r0.js", "unita/000/unita-0.html", "unita/000/unita-1.html",
                                            "unita/000/unita-2.html"}));
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"invio.dat", "udtool.err", "web"}));
    EXPECT_NE(readFile("web/index.html").find("3 unità"), std::string::npos);
}

TEST(Html, AFailedRunLeavesThePreviousCatalogueAndNamesTheFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "this system has no per-process file-size limit";
#else
    ScratchDir dir;
    writeFile("catalogo.dat", catalogueOf(5));
    ASSERT_EQ(run("html --out web catalogo.dat").status, 0);
    const auto before = filesUnder("web");
    // The disk fills up before the first page is whole.
    const ToolRun r = runLimited(std::string(UDTOOL) + " html --out web catalogo.dat", 100);
    EXPECT_EQ(r.status, 2);
    const std::string &said = r.out;
    EXPECT_NE(said.find("udtool: web: catalogo web non scritto, la cartella resta com'era: disco pieno"),
              std::string::npos)
        << said;
    // The fault lies in writing the folder, so the message must not blame the catalogue that was
    // read. Giving that file a name other than the usual invio.dat on the command line makes a
    // mention of it easy to spot.
    EXPECT_EQ(said.find("catalogo.dat"), std::string::npos) << said;
    EXPECT_EQ(filesUnder("web"), before);
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"catalogo.dat", "udtool.err", "web"}));
#endif
}

TEST(Html, PagesLieInFoldersOfAtMostAThousandAndTheIndexFindsThemAll)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(2500));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // The walk visits the folders below web, those of the search data included. With 2500 units
    // the page folders 000 and 001 hold 1000 each, exactly the limit, and 002 holds 500.
    for (const auto &entry : fs::recursive_directory_iterator("web")) {
        if (entry.is_directory()) {
            EXPECT_LE(std::distance(fs::directory_iterator(entry.path()), fs::directory_iterator{}), 1000)
                << entry.path();
        }
    }
    // The index lists its first 200 units and its rows files every unit's
    // texts, which its script links to unita/NNN/unita-k.html as below.
    const std::string index = readFile("web/index.html");
    const std::regex link("<a href=\"([^\"]+)\">([^<]+)</a>");
    std::vector<std::string> listed;
    for (auto it = std::sregex_iterator(index.begin(), index.end(), link); it != std::sregex_iterator(); ++it)
        listed.push_back((*it)[1].str() + " " + (*it)[2].str());
    // This has to stop the test when it fails, because the loop at the end reads listed by number
    // up to 199.
    ASSERT_EQ(listed.size(), 200u);
    // ricerca/r000/rN.js: a script giving the texts of units 32N to 32N + 31
    // as one string, each unit's title, area, ability and class, each ended
    // by a \n.
    std::vector<std::string> data;
    // 2500 units at 32 a file need 79 files, r0 to r78. The last begins at unit 78 * 32 = 2496 and
    // holds four units, which is why r79 must not exist.
    for (int file = 0; file * 32 < 2500; ++file) {
        const std::string script = readFile("web/ricerca/r000/r" + std::to_string(file) + ".js");
        const std::string open = "catalogoParte(\"r" + std::to_string(file) + "\",";
        ASSERT_EQ(script.rfind(open, 0), 0u) << script.substr(0, 100);
        ASSERT_EQ(script.substr(script.size() - 3), ");\n");
        // The argument is a JavaScript string written so that it is valid JSON too, so the JSON
        // parser can undo its escapes. It runs from the end of the opening to the three characters
        // that close the call.
        const std::string texts = nlohmann::json::parse(script.substr(open.size(), script.size() - 3 - open.size()));
        for (std::size_t at = 0, end; (end = texts.find('\n', at)) != std::string::npos; at = end + 1)
            data.push_back(texts.substr(at, end - at));
        // Four texts a unit give 128 after the first file and 4 * min(2500, 2528) = 10000 after
        // the last. Checking at each file keeps a lost or extra text from shifting the rest, since
        // the loop below takes entry 4k as the title of unit k.
        ASSERT_EQ(data.size(), 4u * std::min(2500, 32 * (file + 1))) << file;
    }
    EXPECT_FALSE(fs::exists("web/ricerca/r000/r79.js"));
    for (int k = 0; k < 2500; ++k) {
        char path[40];
        // The folder is the unit's number divided by 1000, in three digits: unit 2499 is
        // unita/002/unita-2499.html, 25 characters, well within the buffer.
        std::snprintf(path, sizeof path, "unita/%03d/unita-%d.html", k / 1000, k);
        const std::string title = "Unità " + std::to_string(k);
        if (k < 200) {
            // The parentheses build a std::string first; without them the path and the space would
            // be two plain character arrays, which cannot be added.
            EXPECT_EQ(listed[static_cast<std::size_t>(k)], path + (" " + title));
        }
        EXPECT_EQ(data[4 * static_cast<std::size_t>(k)], title);
        const fs::path page = fs::path("web") / path;
        ASSERT_TRUE(fs::exists(page)) << page;
        const std::string text = readFile(page.string());
        EXPECT_NE(text.find("<h1>" + title + "</h1>"), std::string::npos) << page;
        // The way back from the page leads to the index.
        const std::string back = "<nav><a href=\"";
        const std::size_t at = text.find(back) + back.size();
        // The link is followed from the page's own folder and compared as a file, not as text, so
        // any relative spelling that reaches the index will do.
        EXPECT_TRUE(fs::equivalent(page.parent_path() / text.substr(at, text.find('"', at) - at), "web/index.html"))
            << page;
    }
}

// A folder html made is replaced whole, so a run refuses, changing nothing,
// while the folder holds the catalogue itself (by whatever path it is named)
// or anything html does not write.
struct KeptCase {
    const char *name;
    std::function<void()> make; // run in a folder with the catalogue invio.dat and web, published from it
    // Put at the end of the command line; when empty, the tool falls back on invio.dat.
    const char *catalogue;
    // The message from just after "udtool: web: ". It is looked for as a part, so a case may give
    // no more than its beginning.
    const char *said;
};

// gtest calls this when it prints a parameter; without it a failure would show the bytes of the
// struct.
void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.name;
}

class HtmlKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(HtmlKeeps, WhatItDidNotWrite)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // The case spoils the folder after it has been published and before the listings are taken, so
    // what it planted is part of the state that must survive the refused run.
    GetParam().make();
    writeFile("udtool.err", "");
    const auto files = filesUnder("web");
    const auto entries = entriesOf(".");
    EXPECT_EQ(run(std::string("html --out web ") + GetParam().catalogue).status, 2);
    EXPECT_NE(readFile("udtool.err").find(std::string("udtool: web: ") + GetParam().said), std::string::npos)
        << readFile("udtool.err");
    EXPECT_NE(readFile("udtool.err").find("nulla è stato scritto"), std::string::npos);
    EXPECT_TRUE(filesUnder("web") == files);
    EXPECT_EQ(entriesOf("."), entries);
    // This matters most where web/index.html is a link to the catalogue: writing through that link
    // would have destroyed it.
    EXPECT_EQ(readFile("invio.dat"), catalogueOf(3));
}

const KeptCase kKeptCases[] = {
    {"the_catalogue", [] { fs::copy_file("invio.dat", "web/invio.dat"); }, "web/invio.dat",
     "il catalogo «web/invio.dat» è dentro questa cartella"},
    {"the_catalogue_named_as_a_page", [] { writeFile("web/unita/000/unita-1.html", readFile("invio.dat")); },
     "web/unita/000/unita-1.html", "il catalogo «web/unita/000/unita-1.html» è dentro questa cartella"},
#ifndef _WIN32
    {"the_catalogue_through_a_link",
     [] {
         // The catalogue takes the name of a file html writes and is then reached through a link,
         // so the path given does not start with web. The refusal depends on finding where the
         // path really leads.
         writeFile("web/ricerca.js", readFile("invio.dat"));
         fs::create_directory_symlink("web", "collegamento");
     },
     "collegamento/ricerca.js", "il catalogo «collegamento/ricerca.js» è dentro questa cartella"},
    {"a_link_for_the_index",
     [] {
         // The name is one html writes, but the entry is a link. Its target is resolved from
         // inside web, hence the two dots.
         fs::remove("web/index.html");
         fs::create_symlink("../invio.dat", "web/index.html");
     },
     "", "la cartella contiene «index.html», che udtool html non ha scritto"},
#endif
    {"a_file_of_its_own", [] { writeFile("web/note.txt", "appunti"); }, "",
     "la cartella contiene «note.txt», che udtool html non ha scritto"},
    {"a_search_file_numbered_otherwise", [] { writeFile("web/ricerca/p000/p00.js", "x"); }, "",
     "la cartella contiene «ricerca/p000/p00.js»"},
    {"a_search_file_in_the_wrong_folder", [] { writeFile("web/ricerca/p000/p1000.js", "x"); }, "",
     "la cartella contiene «ricerca/p000/p1000.js»"},
    {"a_search_file_of_another_kind", [] { writeFile("web/ricerca/p000/r1.js", "x"); }, "",
     "la cartella contiene «ricerca/p000/r1.js»"},
    {"a_folder_among_the_search_files", [] { fs::create_directory("web/ricerca/p9"); }, "",
     "la cartella contiene «ricerca/p9»"},
    {"a_page_in_the_wrong_folder", [] { writeFile("web/unita/000/unita-1000.html", "x"); }, "",
     "la cartella contiene «unita/000/unita-1000.html»"},
    {"a_page_numbered_otherwise", [] { writeFile("web/unita/000/unita-01.html", "x"); }, "",
     "la cartella contiene «unita/000/unita-01.html»"},
    {"a_folder_among_the_pages", [] { fs::create_directories("web/unita/foto/1"); }, "",
     "la cartella contiene «unita/foto»"},
    {"a_page_numbered_past_any_unit", [] { writeFile("web/unita/000/unita-99999999999999999999.html", "x"); }, "",
     "la cartella contiene «unita/000/unita-99999999999999999999.html»"},
};

// gtest accepts letters, digits and underscores in these names and needs them to be unique, which
// is why the cases are named as they are.
INSTANTIATE_TEST_SUITE_P(Html, HtmlKeeps, ::testing::ValuesIn(kKeptCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A run killed midway leaves its hidden folder beside the target, and maybe
// its lock file. The next run removes them, and only them.
TEST(Html, ARunRemovesWhatKilledRunsLeftAndNothingElse)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // The marker is taken from a real run, so the leftovers made below pass as the tool's own and
    // the test need not know what the marker says.
    const std::string marker = readFile("web/.udtool-html");
    // Makes a folder with the given files, creating the folders between. With no files it stays
    // empty, which stands for a run killed before it wrote anything.
    const auto folder = [](const std::string &name, const std::map<std::string, std::string> &files) {
        fs::create_directory(name);
        for (const auto &[path, bytes] : files) {
            fs::create_directories((fs::path(name) / path).parent_path());
            writeFile(name + "/" + path, bytes);
        }
    };
    const std::map<std::string, std::string> started = {{".udtool-html", marker}, {"unita/000/unita-0.html", "<!DOC"}};
    // Killed before its first file, while writing pages, while removing the
    // old catalogue; a lock file no run holds.
    folder(".web.udtool-0123abcd", {});
    // A leftover's name is a dot, the target's name, ".udtool-" and eight small hexadecimal
    // digits, with ".vecchia" added for the old catalogue being removed.
    folder(".web.udtool-89abcdef", started);
    folder(".web.udtool-fedcba98.vecchia", filesUnder("web"));
    writeFile(".web.udtool-lock", "");
    // Named otherwise, not a folder, not marked, or holding a file of
    // someone else's: kept, that file and all.
    const std::map<std::string, std::string> note = {{"note.txt", "appunti"}};
    // The first four differ from that pattern by one thing each: nine digits, capitals, another
    // target, no dot in front. The next has a fitting name but holds a file and no marker, so it
    // is kept whole, unlike the empty folder above, which goes without a marker.
    folder(".web.udtool-0123abcde", {});
    folder(".web.udtool-ABCDEF01", {});
    folder(".altro.udtool-0123abcd", {});
    folder("web.udtool-0123abcd", {});
    folder(".web.udtool-01234567", note);
    writeFile(".web.udtool-76543210", "un file");
    folder(".web.udtool-13579bdf", {{".udtool-html", marker}, {"index.html", "<!DOC"}, {"note.txt", "appunti"}});

    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    EXPECT_EQ(entriesOf("."),
              (std::vector<std::string>{".altro.udtool-0123abcd", ".web.udtool-01234567", ".web.udtool-0123abcde",
                                        ".web.udtool-13579bdf", ".web.udtool-76543210", ".web.udtool-ABCDEF01",
                                        "invio.dat", "udtool.err", "web", "web.udtool-0123abcd"}));
    EXPECT_EQ(filesUnder(".web.udtool-01234567"), note);
    EXPECT_EQ(readFile(".web.udtool-76543210"), "un file");
    // In a marked folder with a foreign file, what html wrote is removed, here index.html, but the
    // folder stays with that file and its marker.
    EXPECT_EQ(filesUnder(".web.udtool-13579bdf"),
              (std::map<std::string, std::string>{{".udtool-html", marker}, {"note.txt", "appunti"}}));
}

// Runs on one folder take turns; one that finds another at work (here the
// test holding the turn) says so at once and changes nothing.
TEST(Html, ARunThatFindsAnotherAtWorkRefusesAndChangesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "the turn is held here with flock";
#else
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    writeFile("invio.dat", catalogueOf(5));
    // The run before has removed its lock file, so it is created here, under the name the tool
    // uses.
    const int held = open(".web.udtool-lock", O_RDONLY | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // A flock belongs to one opening of the file, so the tool, which opens it anew, finds it held.
    // The listings are taken after this, so the lock file counts among the entries a refused run
    // must leave alone.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    writeFile("udtool.err", "");
    const auto files = filesUnder("web");
    const auto entries = entriesOf(".");
    // Both spellings must lead to the same lock, and the message repeats the folder as it was
    // given, slash included.
    for (const char *out : {"web", "web/"}) {
        EXPECT_EQ(run(std::string("html --out ") + out).status, 2);
        EXPECT_EQ(readFile("udtool.err"), "udtool: " + std::string(out) +
                                              ": un'altra esecuzione di udtool html sta scrivendo questa cartella: "
                                              "nulla è stato scritto (riprovare quando avrà finito)\n");
        EXPECT_TRUE(filesUnder("web") == files);
        EXPECT_EQ(entriesOf("."), entries);
    }
    // Closing gives up the lock but leaves the file. The next run has to take its turn in spite of
    // it, publish the five units the refused runs did not, and clear the file away.
    close(held);
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    EXPECT_NE(readFile("web/index.html").find("5 unità"), std::string::npos);
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"invio.dat", "udtool.err", "web"}));
#endif
}
