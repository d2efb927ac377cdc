#pragma once

#include "searchtext.h"

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

// The units a search found, as a table of their title and the field where a
// word was first found. Texts are made only for the rows shown, so a search
// that finds a hundred thousand units costs no more than its numbers.
class SearchResults : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SearchResults(QObject *parent = nullptr);

    // The results of a search for words (folded) in text.
    void setResults(std::shared_ptr<const unitfile::SearchText> text, std::vector<std::string> words,
                    std::vector<int> units);

    const std::vector<int> &units() const { return m_units; }
    const std::shared_ptr<const unitfile::SearchText> &text() const { return m_text; }
    // The record number on row r, or -1.
    int unitAt(int row) const;
    // The caption of the place a word was first found in unit k.
    QString foundInText(int k) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const unitfile::SearchText> m_text;
    std::vector<std::string> m_words;
    std::vector<int> m_units;
};

// A title as a list shows it: its start when it is very long, and a
// stand-in when it is blank.
QString shownTitle(const std::string &title);
