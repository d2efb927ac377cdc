#include "unitprint.h"

#include "errorreport.h"
#include "fieldtable.h"
#include "longtext.h"
#include "unitoutline.h"
#include "windowstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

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

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw errorreport::Failure(message);
}

// Lays the unit out on the pages of device, of resolution dots per inch.
// False when the painter does not start or does not end well.
bool paintUnit(const unitfile::Unit &unit, QPagedPaintDevice &device, int resolution)
{
    const QString title = titleOf(unit);
    QFont font(QStringLiteral("Liberation Sans"), 10);
    font.setStyleHint(QFont::SansSerif);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF page = device.pageLayout().paintRectPixels(resolution);
    const QFontMetricsF metrics(font, &device);
    // Each page opens with the unit's title and its number, over a rule.
    const qreal headHeight = metrics.lineSpacing() * 2.2;

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(unitHtml(unit));
    const QSizeF body(page.width(), page.height() - headHeight);
    document.setPageSize(body);
    const int pages = document.pageCount();

    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString number = QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pages);
        const qreal numberWidth = metrics.horizontalAdvance(number);
        const QRectF line(0, 0, page.width(), metrics.lineSpacing());
        painter.drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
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
    return painter.end();
}

// A name for the unit's PDF file: the title's letters, digits and spaces.
QString pdfFileName(const unitfile::Unit &unit)
{
    QString name;
    for (const QChar c : titleOf(unit)) {
        if (name.size() >= 60)
            break;
        name += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char(' ');
    }
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("unita") : name) + QStringLiteral(".pdf");
}

// Where no printer is installed the system's dialog has nothing to offer
// (on Windows it does not even open): the user names a PDF file instead.
QString askPdfFile(const unitfile::Unit &unit, QWidget *parent)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("Stampa - nessuna stampante installata: salvare l'unità in un file PDF"),
                       folder);
    // Qt's own dialog, as the folder chooser at start: Italian labels and a
    // screen reader's names on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFont(windowstyle::designFontAtDesktopSize());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Documenti PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salva in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Nome del file:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Salva"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
    dialog.setAccessibleDescription(QStringLiteral(
        "Non è installata nessuna stampante: l'unità viene salvata in un file PDF, che si potrà stampare altrove"));
    dialog.selectFile(QDir(folder).filePath(pdfFileName(unit)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void printUnit(const unitfile::Unit &unit, QPrinter &printer)
{
    if (paintUnit(unit, printer, printer.resolution()))
        return;
    fail(QStringLiteral("La stampa non è riuscita") +
         (printer.outputFileName().isEmpty() ? QString()
                                             : QStringLiteral(": il file %1 non si può scrivere")
                                                   .arg(QDir::toNativeSeparators(printer.outputFileName()))));
}

void printToPdf(const unitfile::Unit &unit, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Written beside the file and renamed over it once whole: a file of that
    // name stays as it was when anything fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Il file %1 non si può scrivere: %2. Nulla è stato salvato.")
                 .arg(shown, file.errorString()));
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(titleOf(unit));
        writer.setCreator(QStringLiteral("Orbelo"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        painted = paintUnit(unit, writer, writer.resolution());
    }
    if (!painted || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("Il file %1 non si è potuto scrivere per intero%2. Nulla è stato salvato.")
                 .arg(shown, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
}

bool printWithDialog(const unitfile::Unit &unit, QWidget *parent)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const QString path = askPdfFile(unit, parent);
        if (path.isEmpty())
            return false;
        printToPdf(unit, path);
        return true;
    }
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

} // namespace unitprint
