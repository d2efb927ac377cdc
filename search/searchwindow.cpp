#include "searchwindow.h"

#include "ansitext.h"
#include "announcement.h"
#include "errorreport.h"
#include "searchfold.h"
#include "searchresults.h"
#include "textboxaccessible.h"
#include "unitformat.h"
#include "windowstyle.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The words of the typed text, folded as the web catalogue's search folds them.
std::vector<std::string> wordsOf(const QString &typed)
{
    const QString decomposed = typed.normalized(QString::NormalizationForm_D).toLower();
    return searchfold::queryWords(std::u16string_view(reinterpret_cast<const char16_t *>(decomposed.utf16()),
                                                      static_cast<std::size_t>(decomposed.size())));
}

QString countText(std::size_t found, int units)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    if (found == 0)
        return QStringLiteral("Nessuna unità trovata su %1").arg(italian.toString(units));
    if (found == 1)
        return QStringLiteral("1 unità trovata su %1").arg(italian.toString(units));
    return QStringLiteral("%1 unità trovate su %2")
        .arg(italian.toString(static_cast<qulonglong>(found)), italian.toString(units));
}

} // namespace

SearchWindow::SearchWindow(QWidget *owner, const unitfile::Catalogue &catalogue)
    : QWidget(owner, Qt::Window), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("Cerca"));
    setWindowTitle(QStringLiteral("Cerca unità"));
    setFont(windowstyle::designFontAtDesktopSize());
    resize(560, 420);

    TextBoxAccessible::install();
    wordsBox = new QLineEdit(this);
    wordsBox->setObjectName(QStringLiteral("parole"));
    wordsBox->setClearButtonEnabled(true);
    auto *wordsLabel = new QLabel(QStringLiteral("&Parole da cercare (in tutti i campi e nella narrazione):"), this);
    wordsLabel->setBuddy(wordsBox);
    wordsBox->setAccessibleName(QStringLiteral("Parole da cercare"));

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("conteggio"));

    m_results = new SearchResults(this);
    resultsView = new QTreeView(this);
    resultsView->setObjectName(QStringLiteral("risultati"));
    resultsView->setModel(m_results);
    resultsView->setRootIsDecorated(false);
    resultsView->setUniformRowHeights(true); // a hundred thousand rows stay quick
    resultsView->setItemsExpandable(false);
    resultsView->setAllColumnsShowFocus(true);
    resultsView->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsView->header()->setStretchLastSection(false);
    resultsView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    resultsView->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    resultsView->header()->resizeSection(1, 190);
    auto *resultsLabel = new QLabel(QStringLiteral("&Unità trovate:"), this);
    resultsLabel->setBuddy(resultsView);
    resultsView->setAccessibleName(QStringLiteral("Unità trovate"));

    showButton = new QPushButton(QStringLiteral("&Mostra l'unità"), this);
    showButton->setObjectName(QStringLiteral("mostra"));
    showButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("Chiudi"), this);
    closeButton->setObjectName(QStringLiteral("chiudi"));
    closeButton->setAutoDefault(false);
    closeButton->setToolTip(QStringLiteral("Chiude la finestra (Esc)"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(countLabel, 1);
    buttons->addWidget(showButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wordsLabel);
    layout->addWidget(wordsBox);
    layout->addWidget(resultsLabel);
    layout->addWidget(resultsView, 1);
    layout->addLayout(buttons);
    setTabOrder(wordsBox, resultsView);
    setTabOrder(resultsView, showButton);
    setTabOrder(showButton, closeButton);

    // Keys typed quickly are searched once, for the text they leave.
    auto *pending = new QTimer(this);
    pending->setSingleShot(true);
    pending->setInterval(0);
    connect(wordsBox, &QLineEdit::textChanged, pending, qOverload<>(&QTimer::start));
    connect(pending, &QTimer::timeout, this, [this] { errorreport::guard([this] { search(); }); });
    // The count is spoken once typing pauses, not at every letter.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(700);
    connect(wordsBox, &QLineEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    connect(m_pause, &QTimer::timeout, this, [this] {
        announcement::announce(this, countLabel->text());
        m_countAwaited = m_reader != nullptr;
    });
    connect(resultsView, &QAbstractItemView::activated, this, [this] { choose(); });
    connect(showButton, &QPushButton::clicked, this, [this] { choose(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &SearchWindow::open);
    wordsBox->installEventFilter(this);

    countLabel->setText(QStringLiteral("Scrivere una o più parole."));
}

SearchWindow::~SearchWindow()
{
    if (m_reader)
        m_reader->wait();
}

void SearchWindow::open()
{
    const bool first = !isVisible();
    if (!m_placed) {
        m_placed = true;
        placeBesideOwner();
    }
    show();
    raise();
    activateWindow();
    wordsBox->setFocus(Qt::ShortcutFocusReason);
    wordsBox->selectAll();
    if (first && !m_reader && textOutOfDate())
        errorreport::guard([this] { readCatalogue(); });
}

// Beside the main window, where it covers none of the unit, when the screen
// has room; else over its lower right part.
void SearchWindow::placeBesideOwner()
{
    QWidget *owner = parentWidget();
    if (!owner || !owner->screen())
        return;
    const QRect screen = owner->screen()->availableGeometry();
    const QRect main = owner->frameGeometry();
    QPoint at(main.right() + 8, main.top());
    if (at.x() + width() > screen.right())
        at.setX(main.left() - 8 - width());
    if (at.x() < screen.left())
        at = main.bottomRight() - QPoint(width(), height());
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - height())));
    move(at);
}

const std::vector<int> &SearchWindow::found() const
{
    return m_results->units();
}

// A text that could not be read is read again when the file changes, or at
// the next search.
bool SearchWindow::textOutOfDate() const
{
    return !m_readOnce || unitfile::identityOf(m_catalogue.filePath()) != m_read;
}

// Reads the text on a thread of its own: the window keeps answering, and the
// words typed meanwhile are searched once the text is there. The results of
// the text before are not shown meanwhile.
void SearchWindow::readCatalogue()
{
    if (m_reader)
        return; // a save meanwhile is noticed when the read ends
    const std::string path = m_catalogue.filePath();
    // Taken first: a save by another copy while the text is read makes it out of date.
    m_reading = unitfile::identityOf(path);
    m_text.reset();
    m_words.clear();
    m_wordUnits.clear();
    m_results->setResults({}, {}, {});
    countLabel->setText(QStringLiteral("Lettura del catalogo…"));
    tellCount();
    auto text = std::make_shared<std::shared_ptr<const unitfile::SearchText>>();
    auto failure = std::make_shared<std::exception_ptr>();
    m_reader = QThread::create([path, text, failure] {
        try {
            *text = std::make_shared<const unitfile::SearchText>(path);
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    // Owned by the window, which waits for it before it goes: a thread whose
    // end was not yet handled is not left behind.
    m_reader->setParent(this);
    // Queued to this window's thread, after the reading thread wrote its outcome.
    connect(m_reader, &QThread::finished, this, [this, text, failure] {
        m_reader->deleteLater();
        m_reader = nullptr;
        errorreport::guard([&] { catalogueRead(std::move(*text), *failure); });
    });
    m_reader->start();
}

void SearchWindow::catalogueRead(std::shared_ptr<const unitfile::SearchText> text, const std::exception_ptr &failure)
{
    m_read = m_reading;
    m_readOnce = true;
    m_text = std::move(text);
    if (textOutOfDate()) {
        readCatalogue();
        return;
    }
    // Typing paused while the text was read: the count is said once it is known.
    const auto sayCount = [this] {
        if (std::exchange(m_countAwaited, false))
            announcement::announce(this, countLabel->text());
    };
    if (failure) {
        // Told in the window, not in a message box at every keystroke.
        m_readOnce = false;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            countLabel->setText(QStringLiteral("Il catalogo non si è potuto leggere: ") +
                                errorreport::reportText(fromAnsi(error.what())));
        }
        tellCount();
        sayCount();
        return;
    }
    search();
    sayCount();
}

void SearchWindow::followCatalogue()
{
    if (m_readOnce && !m_reader && textOutOfDate())
        readCatalogue();
}

void SearchWindow::search()
{
    if (m_reader)
        return; // searched when the text is read
    if (textOutOfDate()) {
        readCatalogue();
        return;
    }
    std::vector<std::string> words = wordsOf(wordsBox->text());
    if (words.empty()) {
        m_words.clear();
        m_results->setResults(m_text, {}, {});
        countLabel->setText(QStringLiteral("Scrivere una o più parole."));
    } else {
        std::vector<int> units = m_text->find(words, m_wordUnits);
        m_words = words;
        m_results->setResults(m_text, std::move(words), std::move(units));
        countLabel->setText(countText(m_results->units().size(), m_text ? m_text->unitCount() : 0));
    }
    if (m_results->rowCount() > 0)
        resultsView->setCurrentIndex(m_results->index(0, 0));
    tellCount();
}

// The count is told to a screen reader as the search box's description,
// which it reads out when it changes on the focused box.
void SearchWindow::tellCount()
{
    if (wordsBox->accessibleDescription() == countLabel->text())
        return;
    wordsBox->setAccessibleDescription(countLabel->text());
    QAccessibleEvent changed(wordsBox, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void SearchWindow::choose()
{
    const int k = m_results->unitAt(resultsView->currentIndex().row());
    if (k < 0 || m_reader)
        return;
    errorreport::guard([this, k] {
        // The numbers hold for the file the text was read from: when another
        // copy saved since, the list is brought up to date first.
        if (textOutOfDate()) {
            readCatalogue();
            errorreport::tell(QStringLiteral("Il file %1 è stato cambiato da un'altra copia del programma: l'elenco "
                                             "delle unità trovate è stato aggiornato. Scegliere di nuovo l'unità.")
                                  .arg(QString::fromLatin1(unitfile::kUnitFileName)));
            return;
        }
        emit chosen(k);
    });
}

bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // From the search box, the arrows move through the list and Enter shows
    // the unit chosen there, so the hands need not leave the box.
    if (watched == wordsBox && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(resultsView, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
