// The web catalogue's pages: an index with a search that runs in the page,
// and one page per unit, for reading and printing, with nothing outside.
#include "webpages.h"

#include "fieldtable.h"
#include "webfiles.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace udtool {
namespace {

constexpr const char *kReplacement = "\xEF\xBF\xBD";

// The bytes of a character at i that HTML does not allow (a control, DEL or
// U+0080..U+009F), shown as the replacement character; 0 for any other.
std::size_t disallowedAt(std::string_view utf8, std::size_t i)
{
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F)
        return 1;
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
        return 2;
    return 0;
}

// Text for HTML: markup characters escaped; control characters, which HTML
// does not allow, shown as the replacement character.
std::string escape(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\t':
        case '\n':
            out.push_back(c);
            break;
        default:
            if (const std::size_t n = disallowedAt(utf8, i)) {
                out += kReplacement;
                i += n - 1;
            } else {
                out.push_back(c);
            }
        }
    }
    return out;
}

// Adds one of a unit's texts to a rows file, a JavaScript string whose line
// breaks end each text: a line break or tab inside a text becomes a space,
// and control characters the replacement character, as in escape().
void appendRowText(std::string &out, const std::string &utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\t' || c == '\n') {
            out.push_back(' ');
        } else if (const std::size_t n = disallowedAt(utf8, i)) {
            out += kReplacement;
            i += n - 1;
        } else {
            out.push_back(c);
        }
    }
    out += "\\n";
}

int positionOf(std::string_view key)
{
    return unitfile::fieldByKey(key)->position;
}

// Every page carries the style, so that each one stands alone.
std::string webPage(const std::string &title, const std::string &body, const char *bodyTag = "<body>")
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += title;
    out += "</title>\n<style>\n";
    out += catalogueCss();
    out += "</style>\n</head>\n";
    out += bodyTag;
    out += "\n";
    out += body;
    out += "</body>\n</html>\n";
    return out;
}

// Hours and minutes, leaving out what was not filled in.
std::string time(const std::vector<unitfile::OutlineAmount> &amounts)
{
    std::string out;
    for (const unitfile::OutlineAmount &amount : amounts) {
        if (!out.empty())
            out += ", ";
        out += amount.word;
        out += ' ';
        out += escape(amount.value);
    }
    return out.empty() ? std::string("—") : out;
}

std::string fields(const unitfile::OutlineSection &section)
{
    std::string out = "<dl>\n";
    for (const unitfile::OutlineRow &row : section.rows) {
        out += "<dt>" + escape(row.caption) + "</dt><dd>";
        out += row.timing ? time(row.amounts) : escape(row.value);
        out += "</dd>\n";
    }
    return out + "</dl>\n";
}

// The narrative lines the program shows.
std::string narrative(const unitfile::OutlineSection &section)
{
    std::string out;
    for (const unitfile::OutlineLine &line : section.lines) {
        if (line.shown)
            out += "<p>" + escape(line.text) + "</p>\n";
    }
    return out;
}

std::string items(const unitfile::OutlineSection &section)
{
    std::string out = "<ul>\n";
    for (const unitfile::OutlineRow &row : section.rows)
        out += "<li>" + escape(row.caption) + "</li>\n";
    return out + "</ul>\n";
}

} // namespace

std::string unitPage(const unitfile::UnitOutline &outline)
{
    const std::string title = escape(outline.title);
    std::string body = "<nav><a href=\"../../index.html\">Tutte le unità</a></nav>\n<main>\n<h1>" + title + "</h1>\n";
    if (!outline.complete)
        body += "<p class=\"nota\">L'unità è incompleta nel catalogo.</p>\n";
    for (const unitfile::OutlineSection &section : outline.sections) {
        body += std::string("<h2>") + section.heading + "</h2>\n";
        switch (section.kind) {
        case unitfile::OutlineKind::Fields:
            body += fields(section);
            break;
        case unitfile::OutlineKind::Narrative:
            body += narrative(section);
            break;
        case unitfile::OutlineKind::Items:
            body += items(section);
            break;
        }
    }
    body += "</main>\n";
    return webPage(title + " — Catalogo delle unità didattiche", body);
}

std::string pageFolder(int k)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d", k / 1000);
    std::string out = kPagesFolder;
    out += '/';
    out += name;
    return out;
}

std::string pagePath(int k)
{
    return pageFolder(k) + "/unita-" + std::to_string(k) + ".html";
}

// The rows of the index that come with its file.
constexpr int kFirstPage = 200;

WebIndex::WebIndex(WebFolderWriter &out) : m_out(out), m_files(out)
{}

void WebIndex::add(const std::string &path, const unitfile::Unit &unit, const unitfile::UnitOutline &outline)
{
    const auto &columns = unitfile::indexColumns();
    // The first column, the title, is the outline's, placeholder and all.
    const std::string &title = outline.title;
    appendRowText(m_fileRows, title);
    if (m_units < kFirstPage)
        m_rows += "<tr role=\"row\"><td role=\"cell\"><a href=\"" + path + "\">" + escape(title) + "</a></td>";
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const std::string text = unitfile::shownValue(unit, positionOf(columns[c].key));
        appendRowText(m_fileRows, text);
        if (m_units < kFirstPage)
            m_rows += std::string("<td role=\"cell\" data-etichetta=\"") + columns[c].caption + "\">" + escape(text) +
                      "</td>";
    }
    if (m_units < kFirstPage)
        m_rows += "</tr>\n";
    m_search.add(unit);
    ++m_units;
    if (m_units % kRowsPerFile == 0)
        writeRows();
}

// The rows file being filled: file k holds units k * kRowsPerFile on.
void WebIndex::writeRows()
{
    if (m_fileRows.empty())
        return;
    const int file = (m_units - 1) / kRowsPerFile;
    std::string js = "catalogoParte(\"";
    js += searchFileName('r', file);
    js += "\",\"" + m_fileRows + "\");\n";
    m_files.write('r', file, js);
    m_fileRows.clear();
}

void WebIndex::finish()
{
    writeRows();
    m_out.write(kSearchFile, "var catalogoUnita = {" + m_search.write(m_files) + "};\n");
    m_out.write(kIndexFile, page());
}

std::string WebIndex::page() const
{
    const auto &columns = unitfile::indexColumns();
    std::string body =
        "<main>\n<h1>Catalogo delle unità didattiche</h1>\n"
        "<p>Le unità didattiche per alunni in situazione di handicap raccolte dal centro di documentazione Orbelo.</p>\n"
        "<form role=\"search\" action=\"index.html\" method=\"get\">\n<label for=\"cerca\">Cerca</label>"
        "<input id=\"cerca\" name=\"q\" type=\"search\" autocomplete=\"off\" aria-describedby=\"conteggio\" "
        "placeholder=\"parole da cercare\">"
        "<button type=\"submit\">Cerca</button>\n"
        "<p id=\"conteggio\">" +
        std::to_string(m_units) +
        " unità</p>\n</form>\n"
        "<p id=\"annuncio\" class=\"per-lettori\" role=\"status\"></p>\n"
        "<p id=\"filtro\" class=\"in-stampa\"></p>\n";
    if (m_units > kFirstPage)
        body += "<noscript><p class=\"nota\">Senza JavaScript la ricerca non funziona e si vedono solo le prime " +
                std::to_string(kFirstPage) + " unità.</p></noscript>\n";
    else
        body += "<noscript><p class=\"nota\">Senza JavaScript la ricerca non funziona.</p></noscript>\n";
    // The rows are laid out as grids, so that rows off screen cost no layout;
    // the roles keep them a table for screen readers all the same.
    body += "<table id=\"unita\" role=\"table\">\n<caption>Elenco delle unità</caption>\n"
            "<thead role=\"rowgroup\"><tr role=\"row\">";
    for (const unitfile::IndexColumn &column : columns)
        body += std::string("<th role=\"columnheader\" scope=\"col\">") + column.caption + "</th>";
    // Where a search found a unit's words, shown only while one is made.
    body +=
        std::string("<th role=\"columnheader\" scope=\"col\" class=\"trovato\">") + unitfile::kFoundInCaption + "</th>";
    body += "</tr></thead>\n<tbody role=\"rowgroup\">\n" + m_rows +
            "</tbody>\n</table>\n"
            "<button type=\"button\" id=\"altre\" hidden>Mostra altre unità</button>\n</main>\n"
            "<script src=\"ricerca.js\"></script>\n<script>\n";
    body += catalogueJs();
    body += "</script>\n";
    return webPage("Catalogo delle unità didattiche", body, "<body class=\"indice\">");
}

} // namespace udtool
