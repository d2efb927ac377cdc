#include "unitprint.h"

#include "ansitext.h"
#include "fieldtable.h"
#include "longtext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <stdexcept>

namespace stampa {
namespace {

// Text for the page: control characters, which have no glyph, as spaces. A
// line has no length limit, and laying out a long one without spaces takes
// time growing with the square of its length: it is printed cut, as the
// narrative box shows it.
QString printable(QString text)
{
    if (const qsizetype shown = longtext::shownLength(text, longtext::kShownInMemoLine); shown < text.size())
        text = text.left(shown) + QChar(u'\x2026');
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QChar(u' ');
    }
    return text.toHtmlEscaped();
}

// A field as a reader wants it, as the web page shows it: options by their
// text, the spaces around taken off.
QString shown(const unitfile::Unit &unit, int position)
{
    const std::string &line = unit.field(position);
    if (unitfile::field(position).encoding == unitfile::FieldEncoding::Option)
        return QString::fromUtf8(unitfile::optionText(position, line));
    return fromAnsi(line).trimmed();
}

int positionOf(const char *key)
{
    return unitfile::fieldByKey(key)->position;
}

QString titleOf(const unitfile::Unit &unit)
{
    const QString title = shown(unit, 1);
    return title.isEmpty() ? QString::fromUtf8(unitfile::kUntitled) : title;
}

QString row(const QString &name, const QString &value)
{
    return QStringLiteral("<tr><td width=\"34%\"><b>") + name + QStringLiteral("</b></td><td>") +
           (value.isEmpty() ? QStringLiteral("—") : value) + QStringLiteral("</td></tr>\n");
}

QString item(const unitfile::Unit &unit, const unitfile::FieldSpec &f)
{
    return row(printable(QString::fromUtf8(f.name)), printable(shown(unit, f.position)));
}

QString heading(unitfile::FieldSection section)
{
    return QStringLiteral("<h2>") + QString::fromUtf8(unitfile::sectionHeading(section)) + QStringLiteral("</h2>\n");
}

const QString kTable = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n");

QString group(const unitfile::Unit &unit, unitfile::FieldSection section)
{
    QString out = heading(section) + kTable;
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        if (f.section == section)
            out += item(unit, f);
    }
    return out + QStringLiteral("</table>\n");
}

// Hours and minutes, leaving out what was not filled in.
QString time(const unitfile::Unit &unit, const char *hours, const char *minutes)
{
    QString out;
    if (const QString h = shown(unit, positionOf(hours)); !h.isEmpty())
        out = QStringLiteral("ore ") + printable(h);
    if (minutes) {
        if (const QString m = shown(unit, positionOf(minutes)); !m.isEmpty())
            out += (out.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("minuti ") + printable(m);
    }
    return out;
}

} // namespace

QString unitHtml(const unitfile::Unit &unit)
{
    using unitfile::FieldSection;
    QString body = QStringLiteral("<h1>") + printable(titleOf(unit)) + QStringLiteral("</h1>\n");
    body += group(unit, FieldSection::School);
    body += group(unit, FieldSection::Pupil);
    body += group(unit, FieldSection::Teaching);
    body += heading(FieldSection::Timing) + kTable;
    for (const unitfile::TimingRow &timing : unitfile::timingRows())
        body += row(QString::fromUtf8(timing.caption), time(unit, timing.hoursKey, timing.minutesKey));
    body += item(unit, *unitfile::fieldByKey("giorni_totali"));
    body += item(unit, *unitfile::fieldByKey("ore_totali"));
    body += QStringLiteral("</table>\n<h2>%1</h2>\n").arg(QString::fromUtf8(unitfile::kNarrativeCaption));
    for (const std::string &line : unit.narrative) {
        // A line feed inside a line (the box shows it as a sign) breaks the line on paper.
        const QString text = printable(fromAnsi(line).replace(QChar(u'\n'), QChar(u'\x2028')))
                                 .replace(QChar(u'\x2028'), QStringLiteral("<br>"));
        body += QStringLiteral("<p>") + (text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : text) +
                QStringLiteral("</p>\n");
    }
    body += group(unit, FieldSection::Software);
    body += heading(FieldSection::Devices) + QStringLiteral("<ul>\n");
    bool any = false;
    for (int p : unitfile::positionsOf(unitfile::FieldEncoding::Flag)) {
        if (unit.field(p) == unitfile::kTicked) {
            body += QStringLiteral("<li>") + printable(QString::fromUtf8(unitfile::field(p).name)) +
                    QStringLiteral("</li>\n");
            any = true;
        }
    }
    if (!any)
        body += QStringLiteral("<li>nessuno</li>\n");
    body += QStringLiteral("</ul>\n") + group(unit, FieldSection::Commercial);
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
             (printer.outputFileName().isEmpty() ? QString() : QStringLiteral(": il file %1 non si può scrivere").arg(printer.outputFileName())))
                .toStdString());
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFontMetricsF metrics(font, &printer);
    // Each page opens with the unit's title and its number, over a rule.
    const qreal headHeight = metrics.lineSpacing() * 2.2;

    QTextDocument document;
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
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title, Qt::ElideRight, page.width() - numberWidth - metrics.averageCharWidth() * 4));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
        const qreal ruleAt = metrics.lineSpacing() * 1.3;
        painter.drawLine(QPointF(0, ruleAt), QPointF(page.width(), ruleAt));

        painter.save();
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
    printer.setDocName(titleOf(unit));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printUnit(unit, printer);
    return true;
}

} // namespace stampa
