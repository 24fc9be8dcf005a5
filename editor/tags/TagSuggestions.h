#pragma once
// Suggestions for the tag line: a completer over the data source's names for
// the word being typed (unless the field completes already: then its own
// completer stays), and a status inside the field's row, after the typed word
// ("Searching...", "No names found") while a search runs or nothing matches.
// Clearing the word drops the list and hides the status.
#include <QObject>
#include <QPointer>

class MockSearchDataSource;
class QCompleter;
class QLabel;
class QLineEdit;
class QStringListModel;

class TagSuggestions : public QObject {
    Q_OBJECT
public:
    // Attaches to field (not owned); the data source is made with the delay.
    explicit TagSuggestions(QLineEdit* field, double delaySeconds = 0);

    MockSearchDataSource* dataSource() const { return source_; }
    // The completer the field uses.
    QCompleter* completer() const;
    // The field's own matches for the word, then the data source's names.
    QStringList suggestions() const;
    // The status shown now; empty when hidden.
    QString statusText() const;
    QLabel* statusLabel() const { return status_; }

    // The word being typed: the text after the last comma.
    static QString currentWord(const QString& text);

private:
    void textEdited(const QString& text);
    void refresh();
    QStringList fieldMatches() const;

    QPointer<QLineEdit> field_;
    MockSearchDataSource* source_;
    QStringListModel* model_;
    QCompleter* completer_;
    QPointer<QCompleter> fieldCompleter_;
    QLabel* status_;
    QString word_;
};
