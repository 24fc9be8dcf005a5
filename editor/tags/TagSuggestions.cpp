#include "editor/tags/TagSuggestions.h"

#include "editor/tags/MockSearchDataSource.h"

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
    , status_(new QLabel(field->parentWidget() ? field->parentWidget() : field))
{
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    field->setCompleter(completer_);
    status_->setStyleSheet(QStringLiteral("QLabel { color: gray; background: white; padding: 4px; }"));
    status_->hide();
    connect(field, &QLineEdit::textEdited, this, &TagSuggestions::textEdited);
    MockAddressBook* book = source_->addressBook();
    connect(book, &MockAddressBook::didStartLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didFinishLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didCancelLoad, this, &TagSuggestions::refresh);
    connect(book, &MockAddressBook::didChange, this, &TagSuggestions::refresh);
}

QString TagSuggestions::currentWord(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char(',')) + 1).trimmed();
}

QStringList TagSuggestions::suggestions() const { return model_->stringList(); }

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
    if (book->isLoading())
        status = MockSearchDataSource::titleForLoading();
    else if (book->isLoaded() && book->isEmpty())
        status = MockSearchDataSource::titleForEmpty();
    if (status.isEmpty() || !field_) {
        status_->hide();
        return;
    }
    status_->setText(status);
    const QRect f = field_->geometry();
    status_->setGeometry(f.x(), f.bottom() + 1, f.width(), 28);
    status_->show();
    status_->raise();
}
