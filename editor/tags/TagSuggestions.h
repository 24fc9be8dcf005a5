#pragma once
// Suggestions for the tag line: a completer over the data source's names for
// the word being typed, and a status line under the field ("Searching...",
// "No names found") while a search runs or finds nothing. Clearing the word
// drops the list and hides the status.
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
    QCompleter* completer() const { return completer_; }
    QStringList suggestions() const;
    // The status shown now; empty when hidden.
    QString statusText() const;
    QLabel* statusLabel() const { return status_; }

    // The word being typed: the text after the last comma.
    static QString currentWord(const QString& text);

private:
    void textEdited(const QString& text);
    void refresh();

    QPointer<QLineEdit> field_;
    MockSearchDataSource* source_;
    QStringListModel* model_;
    QCompleter* completer_;
    QLabel* status_;
    QString word_;
};
