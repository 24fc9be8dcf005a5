#pragma once
// The tag line's suggestion source over a MockAddressBook of fakeNames: the
// matching names in the book's order, and the texts shown while searching and
// when nothing matches.
#include "editor/tags/MockAddressBook.h"

class MockSearchDataSource : public QObject {
    Q_OBJECT
public:
    explicit MockSearchDataSource(double duration = 0, QObject* parent = nullptr);

    MockAddressBook* addressBook() const { return book_; }
    void search(const QString& text) { book_->search(text); }
    // The suggestions after the book loaded.
    QStringList items() const { return book_->names().value_or(QStringList()); }
    static QString titleForLoading() { return QStringLiteral("Searching..."); }
    static QString titleForEmpty() { return QStringLiteral("No names found"); }

private:
    MockAddressBook* book_;
};
