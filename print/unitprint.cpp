/*
 * Turns a unit's outline into HTML and paints it on a printer page by page. printWithDialog
 * readies the printer and passes it to printUnit, which lays out the text from unitHtml and draws
 * it in slices under a running head. The unit's text goes through printable, which escapes it,
 * before it joins the HTML; the page head and the job name use the plain title.
 */
#include "unitprint.h"

#include "fieldtable.h"
#include "longtext.h"
#include "unitoutline.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <stdexcept>

namespace unitprint {
namespace {

// Text for the page: control characters, which have no glyph, as spaces. A
// line has no length limit, and laying out a long one without spaces takes
// time growing with the square of its length: it is printed cut, as the
// narrative box shows it.
QString printable(QString text)
{
    // The cut comes before the escaping, so that it cannot split an escaped character and the
    // limit is measured on the text itself, not on its longer escaped form.
    if (const qsizetype shown = longtext::shownLength(text, longtext::kShownInMemoLine); shown < text.size())
        text = text.left(shown) + QChar(u'\x2026');
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QChar(u' ');
    }
    return text.toHtmlEscaped();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The page also takes off tabs and line breaks around a value, which the web
// page keeps.
QString value(const std::string &text)
{
    return fromUtf8(text).trimmed();
}

QString titleOf(const unitfile::UnitOutline &outline)
{
    const QString title = value(outline.title);
    return title.isEmpty() ? QString::fromUtf8(unitfile::kUntitled) : title;
}

QString titleOf(const unitfile::Unit &unit)
{
    return titleOf(unitfile::unitOutline(unit));
}

// Both arguments go in as HTML, so the caller escapes them first. An empty value prints as a dash.
QString row(const QString &name, const QString &value)
{
    return QStringLiteral("<tr><td width=\"34%\"><b>") + name + QStringLiteral("</b></td><td>") +
           (value.isEmpty() ? QStringLiteral("—") : value) + QStringLiteral("</td></tr>\n");
}

// Hours and minutes, leaving out what was not filled in.
QString time(const std::vector<unitfile::OutlineAmount> &amounts)
{
    QString out;
    for (const unitfile::OutlineAmount &amount : amounts) {
        // A blank amount is dropped with its word, and commas go only between those kept: values
        // 2, blank and 30 give two parts and one comma. With none filled in, the empty result
        // makes row print its dash.
        if (const QString v = value(amount.value); !v.isEmpty()) {
            if (!out.isEmpty())
                out += QStringLiteral(", ");
            out += QString::fromUtf8(amount.word) + QChar(u' ') + printable(v);
        }
    }
    return out;
}

QString fields(const unitfile::OutlineSection &section)
{
    QString out = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (const unitfile::OutlineRow &r : section.rows) {
        out += row(printable(QString::fromUtf8(r.caption)), r.timing ? time(r.amounts) : printable(value(r.value)));
    }
    return out + QStringLiteral("</table>\n");
}

// Every narrative line, those the program hides included.
QString narrative(const unitfile::OutlineSection &section)
{
    QString out;
    // printable would turn a line feed into a space, so it goes through as U+2028, which is left
    // alone there, and becomes a break tag only after the escaping, which would otherwise print
    // the tag as text.
    for (const unitfile::OutlineLine &line : section.lines) {
        // A line feed inside a line (the box shows it as a sign) breaks the line on paper.
        const QString text = printable(fromUtf8(line.text).replace(QChar(u'\n'), QChar(u'\x2028')))
                                 .replace(QChar(u'\x2028'), QStringLiteral("<br>"));
        out += QStringLiteral("<p>") + (text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : text) +
               QStringLiteral("</p>\n");
    }
    return out;
}

QString items(const unitfile::OutlineSection &section)
{
    QString out = QStringLiteral("<ul>\n");
    for (const unitfile::OutlineRow &r : section.rows)
        out += QStringLiteral("<li>") + printable(QString::fromUtf8(r.caption)) + QStringLiteral("</li>\n");
    return out + QStringLiteral("</ul>\n");
}

} // namespace

QString unitHtml(const unitfile::Unit &unit)
{
    const unitfile::UnitOutline outline = unitfile::unitOutline(unit);
    QString body = QStringLiteral("<h1>") + printable(titleOf(outline)) + QStringLiteral("</h1>\n");
    for (const unitfile::OutlineSection &section : outline.sections) {
        body += QStringLiteral("<h2>") + QString::fromUtf8(section.heading) + QStringLiteral("</h2>\n");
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
    return QStringLiteral("<html><head><style>h1{font-size:16pt} h2{font-size:12pt; margin-top:10pt} "
                          "p{margin-top:0; margin-bottom:3pt}</style></head><body>") +
           body + QStringLiteral("</body></html>");
}

void printUnit(const unitfile::Unit &unit, QPrinter &printer)
{
    const QString title = titleOf(unit);
    QFont font(QStringLiteral("Liberation Sans"), 10);
    font.setStyleHint(QFont::SansSerif);

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw std::runtime_error(
            (QStringLiteral("La stampa non è potuta cominciare") +
             (printer.outputFileName().isEmpty()
                  ? QString()
                  : QStringLiteral(": il file %1 non si può scrivere").arg(printer.outputFileName())))
                .toStdString());
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFontMetricsF metrics(font, &printer);
    // Each page opens with the unit's title and its number, over a rule.
    const qreal headHeight = metrics.lineSpacing() * 2.2;

    QTextDocument document;
    // The layout must measure with the printer before the pages are counted; at screen resolution
    // the point sizes would come out far too small on paper.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(unitHtml(unit));
    const QSizeF body(page.width(), page.height() - headHeight);
    document.setPageSize(body);
    const int pages = document.pageCount();

    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString number = QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pages);
        const qreal numberWidth = metrics.horizontalAdvance(number);
        const QRectF line(0, 0, page.width(), metrics.lineSpacing());
        // The title gives way to the number: with a page 1000 wide, a number of 150 and an average
        // character of 10, it gets 1000 - 150 - 40 = 810 and is elided beyond that.
        painter.drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(title, Qt::ElideRight, page.width() - numberWidth - metrics.averageCharWidth() * 4));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
        const qreal ruleAt = metrics.lineSpacing() * 1.3;
        painter.drawLine(QPointF(0, ruleAt), QPointF(page.width(), ruleAt));

        // Without the matching restore, the shift and the clip would carry over and misplace the
        // next page's head.
        painter.save();
        // Moves slice i of the one long document under the head. With a page 3000 high and a head
        // of 200 the body is 2800: for i = 1 the shift is 200 - 2800 = -2600, so document heights
        // 2800 to 5600 land at 200 to 3000.
        painter.translate(0, headHeight - i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
}

bool printWithDialog(const unitfile::Unit &unit, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Name and margins are set before the dialog opens, so it starts from them and the user's
    // choices there have the last word.
    printer.setDocName(titleOf(unit));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printUnit(unit, printer);
    return true;
}

} // namespace unitprint
