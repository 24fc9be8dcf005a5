/*
 * Creates the address book as a child object, so Qt deletes it with this source, and sets its
 * search delay.
 */
#include "editor/tags/MockSearchDataSource.h"

MockSearchDataSource::MockSearchDataSource(double duration, QObject* parent)
    : QObject(parent)
    , book_(new MockAddressBook(MockAddressBook::fakeNames(), this))
{
    book_->setFakeSearchDuration(duration);
}
