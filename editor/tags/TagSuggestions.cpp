/*
 * Sends the word being typed to a search and shows what comes back. An edit sets word_ and starts
 * the search; the address book's signals lead to refresh, which copies the source's items into
 * model_ and picks the status text. The four signals can share refresh because it reads the book's
 * present state. suggestions joins the field's own matches with the names in model_.
 */
#include "editor/tags/TagSuggestions.h"

#include "editor/tags/MockSearchDataSource.h"
#include "editor/tags/TagRowHint.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

TagSuggestions::TagSuggestions(QLineEdit* field, double delaySeconds)
    : QObject(field)
    , field_(field)
    , source_(new MockSearchDataSource(delaySeconds, this))
    , model_(new QStringListModel(this))
    , completer_(new QCompleter(model_, this))
    , status_(TagRowHint::make(field->parentWidget() ? field->parentWidget() : field))
{
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    // A field that completes already (the tag field with the stored tags)
    // keeps its completer; the data source's names come on top of those.
    fieldCompleter_ = field->completer();
    if (!fieldCompleter_)
        field->setCompleter(completer_);
    // Inside the field's row, after the typed word; taps go through to the field.
    connect(field, &QLineEdit::textEdited, this, &TagSuggestions::textEdited);
    // A line emptied by the program (its word became a tag) ends the search
    // as erasing the word does.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // QLineEdit does not emit textEdited for setText or clear, so textChanged has to catch
        // those; the word_ test skips the search when no word was active.
        if (text.isEmpty() && !word_.isEmpty())
            textEdited(text);
    });
    MockAddressBook* book = source_->addressBook();
    connect(book, &MockAddressBook::didStartLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didFinishLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didCancelLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didChange, this, &TagSuggestions::refresh);
}

QString TagSuggestions::currentWord(const QString& text)
{
    // "work, tr" gives "tr". Without a comma lastIndexOf is -1, so mid starts at 0 and takes the
    // whole text; after a trailing comma the word is empty.
    return text.mid(text.lastIndexOf(QLatin1Char(',')) + 1).trimmed();
}

QCompleter* TagSuggestions::completer() const { return fieldCompleter_ ? fieldCompleter_.data() : completer_; }

QStringList TagSuggestions::suggestions() const
{
    QStringList out = fieldMatches();
    // The field's matches take precedence: a source name that differs from one just in case is
    // left out.
    for (const QString& name : model_->stringList())
        if (!out.contains(name, Qt::CaseInsensitive))
            out << name;
    return out;
}

QStringList TagSuggestions::fieldMatches() const
{
    QStringList out;
    if (!fieldCompleter_ || word_.isEmpty() || !fieldCompleter_->model())
        return out;
    // This is the completer's source model, not its filtered list, so the result depends on word_
    // and not on what the popup last showed.
    const QAbstractItemModel* m = fieldCompleter_->model();
    for (int row = 0; row < m->rowCount(); ++row) {
        const QString name = m->index(row, fieldCompleter_->completionColumn()).data(Qt::EditRole).toString();
        if (name.startsWith(word_, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

QString TagSuggestions::statusText() const { return status_->isHidden() ? QString() : status_->text(); }

void TagSuggestions::textEdited(const QString& text)
{
    word_ = currentWord(text);
    source_->search(word_);
}

void TagSuggestions::refresh()
{
    const MockAddressBook* book = source_->addressBook();
    model_->setStringList(source_->items());
    QString status;
    // Loading comes first. The empty title also needs the field's own names to have no match, or
    // it would contradict the stored tags being offered.
    if (book->isLoading())
        status = MockSearchDataSource::titleForLoading();
    else if (book->isLoaded() && book->isEmpty() && fieldMatches().isEmpty())
        status = MockSearchDataSource::titleForEmpty();
    // field_ becomes null once the line edit is destroyed, and show needs a live line to measure.
    if (status.isEmpty() || !field_) {
        status_->hide();
        return;
    }
    TagRowHint::show(status_, *field_, status);
}
