// The static web catalogue: an index with a search that runs in the page,
// and one page per unit, for reading and printing, with nothing outside.
#include "commands.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "errors.h"
#include "fieldtable.h"
#include "unitformat.h"

#include "failure.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <stdio.h>
#endif

namespace fs = std::filesystem;

namespace udtool {
namespace {

// Text for HTML: markup characters escaped; control characters, which HTML
// does not allow, shown as the replacement character.
std::string escape(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                out += "\xEF\xBF\xBD";
            else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
                out += "\xEF\xBF\xBD"; // U+0080..U+009F
                ++i;
            } else
                out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// A field as a reader wants it: options by their text, spaces around trimmed.
std::string shown(const unitfile::Unit &unit, int position)
{
    const std::string &line = unit.field(position);
    if (unitfile::field(position).encoding == unitfile::FieldEncoding::Option)
        return std::string(unitfile::optionText(position, line));
    std::string text = cp1252::toUtf8(line);
    const auto b = text.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
}

int positionOf(std::string_view key)
{
    return unitfile::fieldByKey(key)->position;
}

const char *const kStyle = R"(<style>
body{font-family:system-ui,"Liberation Sans",Arial,sans-serif;margin:1.5rem auto;max-width:60rem;padding:0 1rem;color:#111;background:#fff;line-height:1.45}
h1{font-size:1.6rem}h2{font-size:1.15rem;margin-top:1.6rem;border-bottom:1px solid #999}
table{border-collapse:collapse;width:100%}th,td{text-align:left;padding:.3rem .5rem;border-bottom:1px solid #ddd;vertical-align:top}
dl{display:grid;grid-template-columns:minmax(12rem,auto) 1fr;gap:.2rem 1rem}dt{font-weight:bold}dd{margin:0}
label{font-weight:bold;margin-right:.5rem}input{font-size:1rem;padding:.3rem;width:20rem;max-width:100%}
a{color:#0645ad}.nota{color:#444}
@media print{nav,form{display:none}body{margin:0;max-width:none}a{color:#000;text-decoration:none}}
</style>
)";

std::string page(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title + "</title>\n" + kStyle + "</head>\n<body>\n" + body + "</body>\n</html>\n";
}

// Where unit k's page lies, from the catalogue's folder: a thousand pages
// to a folder, so that none grows too large to browse or to write fast.
std::string pageFolder(int k)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d", k / 1000);
    return std::string("unita/") + name;
}

std::string pagePath(int k)
{
    return pageFolder(k) + "/unita-" + std::to_string(k) + ".html";
}

std::string unitPage(const unitfile::Unit &unit)
{
    using unitfile::FieldSection;
    const auto item = [&](const unitfile::FieldSpec &f) {
        return "<dt>" + escape(f.name) + "</dt><dd>" + escape(shown(unit, f.position)) + "</dd>\n";
    };
    const auto group = [&](FieldSection section) {
        std::string out = std::string("<h2>") + unitfile::sectionHeading(section) + "</h2>\n<dl>\n";
        for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
            if (f.section == section)
                out += item(f);
        }
        return out + "</dl>\n";
    };
    std::string title = escape(shown(unit, 1));
    if (title.empty())
        title = "(senza titolo)";
    std::string body = "<nav><a href=\"../../index.html\">Tutte le unità</a></nav>\n<main>\n<h1>" + title + "</h1>\n";
    if (!unit.complete())
        body += "<p class=\"nota\">L'unità è incompleta nel catalogo.</p>\n";
    body += group(FieldSection::School);
    body += group(FieldSection::Pupil);
    body += group(FieldSection::Teaching);
    // Hours and minutes, leaving out what was not filled in.
    const auto time = [&](const char *hours, const char *minutes) {
        std::string out;
        if (const std::string h = shown(unit, positionOf(hours)); !h.empty())
            out = "ore " + escape(h);
        if (minutes) {
            if (const std::string m = shown(unit, positionOf(minutes)); !m.empty())
                out += (out.empty() ? "" : ", ") + std::string("minuti ") + escape(m);
        }
        return out.empty() ? std::string("—") : out;
    };
    body += std::string("<h2>") + unitfile::sectionHeading(FieldSection::Timing) +
            "</h2>\n<dl>\n<dt>Scansione giornaliera</dt><dd>" + time("giornaliera_ore", "giornaliera_minuti") +
            "</dd>\n<dt>Scansione settimanale</dt><dd>" + time("settimanale_ore", nullptr) +
            "</dd>\n<dt>Scansione superiore</dt><dd>" + time("superiore_ore", "superiore_minuti") + "</dd>\n" +
            item(*unitfile::fieldByKey("giorni_totali")) + item(*unitfile::fieldByKey("ore_totali")) + "</dl>\n";
    body += "<h2>Narrazione descrittiva</h2>\n";
    for (const std::string &line : unitfile::shownNarrative(unit))
        body += "<p>" + escape(cp1252::toUtf8(line)) + "</p>\n";
    body += group(FieldSection::Software);
    body += std::string("<h2>") + unitfile::sectionHeading(FieldSection::Devices) + "</h2>\n<ul>\n";
    bool any = false;
    for (int p : unitfile::positionsOf(unitfile::FieldEncoding::Flag)) {
        if (unit.field(p) == "T") {
            body += "<li>" + escape(unitfile::field(p).name) + "</li>\n";
            any = true;
        }
    }
    if (!any)
        body += "<li>nessuno</li>\n";
    body += "</ul>\n" + group(FieldSection::Commercial) + "</main>\n";
    return page(title + " — Catalogo delle unità didattiche", body);
}

const char *const kSearch = R"(<script>
(function () {
  var fold = function (s) { return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(); };
  var input = document.getElementById('cerca');
  var rows = Array.prototype.slice.call(document.querySelectorAll('#unita tbody tr'));
  var keys = rows.map(function (r) { return fold(r.textContent); });
  var count = document.getElementById('conteggio');
  function filter() {
    var words = fold(input.value).split(/\s+/).filter(Boolean);
    var shown = 0;
    rows.forEach(function (row, i) {
      var hit = words.every(function (w) { return keys[i].indexOf(w) >= 0; });
      row.hidden = !hit;
      if (hit) shown++;
    });
    count.textContent = shown + ' unità su ' + rows.length;
  }
  input.addEventListener('input', filter);
  var q = new URLSearchParams(location.search).get('q');
  if (q) input.value = q;
  filter();
})();
</script>
)";

// The file that marks a folder as a web catalogue udtool made: only such a
// folder (or an empty one) is ever replaced.
constexpr const char *kMarkerFile = ".udtool-html";
constexpr const char *kMarkerText =
    "Questa cartella è un catalogo web fatto da «udtool html».\n"
    "Ogni nuova pubblicazione la sostituisce per intero: non metterci altri file.\n";

// A web catalogue being built beside the folder it will replace; it is
// removed unless it is put in place.
class Building {
public:
    Building(const fs::path &target, const std::string &shownName) : m_shownName(shownName)
    {
        // A hidden name beside the target, unlikely to be in use.
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".udtool-%08x", static_cast<unsigned>(random()));
            std::string name(1, '.');
            name.append(target.filename().string()).append(suffix);
            const fs::path path = target.parent_path() / name;
            std::error_code ec;
            if (fs::create_directory(path, ec)) {
                m_path = path;
                return;
            }
            if (ec || attempt == 100)
                fail(ec ? ec.value() : EEXIST, "impossibile creare il catalogo web accanto alla cartella");
        }
    }
    ~Building()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    Building(const Building &) = delete;
    Building &operator=(const Building &) = delete;

    const fs::path &path() const { return m_path; }
    void release() { m_path.clear(); }

    [[noreturn]] void fail(int err, const char *doing = nullptr) const
    {
        throw FileFailure(m_shownName, unitfile::codeFromErrno(err ? err : EIO),
                          doing ? doing : "catalogo web non scritto, la cartella resta com'era");
    }

    void makeFolder(const std::string &name) const
    {
        std::error_code ec;
        fs::create_directory(m_path / name, ec);
        if (ec)
            fail(ec.value());
    }

    void write(const std::string &name, const std::string &text) const
    {
        errno = 0;
        std::FILE *file = std::fopen((m_path / name).string().c_str(), "wb");
        if (!file)
            fail(errno);
        // One write for the whole page.
        std::setvbuf(file, nullptr, _IONBF, 0);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        const int writeError = errno;
        const bool closed = std::fclose(file) == 0;
        if (!written)
            fail(writeError);
        if (!closed)
            fail(errno);
    }

private:
    fs::path m_path;
    std::string m_shownName;
};

// Puts the new catalogue in the target's place at one stroke where the
// system can swap two names, and otherwise in two renames; the old one then
// goes. Returns false when the old one could not be removed whole.
bool swapIn(Building &built, const fs::path &target, bool exists, const std::string &shownName)
{
    const fs::path fresh = built.path();
    std::error_code ec;
    if (!exists) {
        fs::rename(fresh, target, ec);
        if (ec)
            built.fail(ec.value());
        built.release();
        return true;
    }
    fs::path old;
#ifdef __linux__
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        old = fresh; // the name the new catalogue was built under now holds the old one
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        built.fail(errno);
    }
#endif
    if (old.empty()) {
        old = fresh;
        old += ".vecchia";
        fs::rename(target, old, ec);
        if (ec)
            built.fail(ec.value());
        fs::rename(fresh, target, ec);
        if (ec) {
            std::error_code ignored;
            fs::rename(old, target, ignored);
            built.fail(ec.value());
        }
    }
    built.release();
    fs::remove_all(old, ec);
    if (ec) {
        std::fprintf(stderr, "udtool: %s: attenzione: la copia precedente in %s non si è potuta togliere del tutto\n",
                     shownName.c_str(), old.string().c_str());
        return false;
    }
    return true;
}

// The folder to publish into, as a whole path; a link is followed.
fs::path targetOf(const std::string &folder)
{
    std::error_code ec;
    fs::path target = fs::absolute(folder, ec).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec)
            throw FileFailure(folder, unitfile::codeFromErrno(ec.value()), "il collegamento non porta a una cartella");
        target = resolved;
    }
    return target;
}

} // namespace

int html(const std::string &catalogue, const std::string &folder)
{
    unitfile::LineReader reader(catalogue); // a catalogue that cannot be read stops here, before any folder is made
    const fs::path target = targetOf(folder);

    // Only an empty folder, or one udtool made, may be replaced.
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status))
        throw std::runtime_error(folder + ": c'è già un file con questo nome, non una cartella");
    if (exists && !fs::exists(target / kMarkerFile, ec) && !fs::is_empty(target, ec))
        throw std::runtime_error(folder + ": la cartella non è vuota e non è un catalogo web fatto da udtool html: "
                                          "nulla è stato scritto (scegliere una cartella nuova o vuota)");
    if (!exists) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            throw FileFailure(folder, unitfile::codeFromErrno(ec.value()), "impossibile creare la cartella");
    }

    Building built(target, folder);
    built.write(kMarkerFile, kMarkerText);
    std::string rows;
    int units = 0;
    unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) {
        if (r.number % 1000 == 0) {
            if (r.number == 0)
                built.makeFolder("unita");
            built.makeFolder(pageFolder(r.number));
        }
        const std::string path = pagePath(r.number);
        built.write(path, unitPage(r.unit));
        std::string title = escape(shown(r.unit, 1));
        if (title.empty())
            title = "(senza titolo)";
        const auto cell = [&](const char *key) { return "<td>" + escape(shown(r.unit, positionOf(key))) + "</td>"; };
        rows += "<tr><td><a href=\"" + path + "\">" + title + "</a></td>" + cell("area") + cell("abilita") +
                cell("classe") + "</tr>\n";
        ++units;
    });
    const std::string body =
        "<main>\n<h1>Catalogo delle unità didattiche</h1>\n"
        "<p>Le unità didattiche per alunni in situazione di handicap raccolte dal centro di documentazione Orbelo.</p>\n"
        "<form role=\"search\" onsubmit=\"return false\">\n<label for=\"cerca\">Cerca</label>"
        "<input id=\"cerca\" type=\"search\" autocomplete=\"off\" aria-describedby=\"conteggio\" "
        "placeholder=\"parole del titolo, dell'area, dell'abilità…\">\n"
        "<p id=\"conteggio\" aria-live=\"polite\">" + std::to_string(units) + " unità</p>\n</form>\n"
        "<table id=\"unita\">\n<caption>Elenco delle unità</caption>\n<thead><tr><th scope=\"col\">Titolo</th>"
        "<th scope=\"col\">Area di intervento</th><th scope=\"col\">Abilità</th><th scope=\"col\">Classe</th></tr></thead>\n"
        "<tbody>\n" + rows + "</tbody>\n</table>\n</main>\n" + kSearch;
    built.write("index.html", page("Catalogo delle unità didattiche", body));

    // The new catalogue keeps the permission bits of the folder it replaces.
    if (exists)
        fs::permissions(built.path(), fs::status(target, ec).permissions(), ec);
    swapIn(built, target, exists, folder);
    return 0;
}

} // namespace udtool
