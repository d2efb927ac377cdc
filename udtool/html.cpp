// The static web catalogue: an index with a search that runs in the page,
// and one page per unit, for reading and printing, with nothing outside.
#include "commands.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "errors.h"
#include "fieldtable.h"
#include "unitformat.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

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
    std::string body = "<nav><a href=\"index.html\">Tutte le unità</a></nav>\n<main>\n<h1>" + title + "</h1>\n";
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

void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        throw unitfile::IoError(unitfile::codeFromErrno(errno ? errno : EIO));
}

} // namespace

int html(const std::string &catalogue, const std::string &folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error(folder + ": impossibile creare la cartella");
    std::string rows;
    int units = 0;
    unitfile::scanCatalogue(catalogue, [&](const unitfile::ScannedRecord &r) {
        const std::string name = "unita-" + std::to_string(r.number) + ".html";
        writeText(fs::path(folder) / name, unitPage(r.unit));
        std::string title = escape(shown(r.unit, 1));
        if (title.empty())
            title = "(senza titolo)";
        const auto cell = [&](const char *key) { return "<td>" + escape(shown(r.unit, positionOf(key))) + "</td>"; };
        rows += "<tr><td><a href=\"" + name + "\">" + title + "</a></td>" + cell("area") + cell("abilita") +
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
    writeText(fs::path(folder) / "index.html", page("Catalogo delle unità didattiche", body));
    return 0;
}

} // namespace udtool
