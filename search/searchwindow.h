#pragma once

#include "catalogue.h"
#include "fileidentity.h"
#include "searchtext.h"

#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeView;
class QTimer;
class SearchResults;

// "Cerca unità": a window beside the main window that lists, as the user
// types, the units of the catalogue holding every word typed, in any field
// or narrative line, in any case and with or without accents. Choosing one
// (Enter, a double click, "Mostra") raises chosen() with its record number.
class SearchWindow : public QWidget {
    Q_OBJECT
public:
    // The window of owner, on its catalogue.
    SearchWindow(QWidget *owner, const unitfile::Catalogue &catalogue);
    ~SearchWindow() override;

    QLineEdit *wordsBox;
    QTreeView *resultsView;
    QLabel *countLabel;
    QPushButton *showButton;
    QPushButton *closeButton;

    // Shows the window, or brings it forward, with the focus in the search box.
    void open();
    // The record numbers the list now shows, in order.
    const std::vector<int> &found() const;

    // The catalogue's text is being read, away from the window's thread.
    bool reading() const { return m_reader != nullptr; }

    // Reads the catalogue's text again when the file changed since it was
    // read, and searches again once it is read. The owner's watch on the
    // file runs it about once a second while the window is shown.
    void followCatalogue();

signals:
    void chosen(int record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void choose();
    bool textOutOfDate() const;
    void readCatalogue();
    void catalogueRead(std::shared_ptr<const unitfile::SearchText> text, const std::exception_ptr &failure);
    void placeBesideOwner();
    void tellCount();

    const unitfile::Catalogue &m_catalogue;
    SearchResults *m_results;
    std::shared_ptr<const unitfile::SearchText> m_text; // none until read, or when it could not be
    std::optional<unitfile::FileIdentity> m_read;       // the file's identity when it was last read
    std::optional<unitfile::FileIdentity> m_reading;    // the same for the read under way
    QThread *m_reader = nullptr;                        // reads the text while the window answers
    bool m_countAwaited = false;                        // "Lettura del catalogo…" was said, the count is to follow
    QTimer *m_pause = nullptr;                          // runs from a keystroke until typing pauses
    bool m_readOnce = false;
    bool m_placed = false;
    std::vector<std::string> m_words;            // the query the results are for
    unitfile::SearchText::WordUnits m_wordUnits; // each word's units, for the next keystroke
};
