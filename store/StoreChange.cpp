#include "store/StoreChange.h"

#include "store/StoreError.h"

StoreChange::StoreChange(DBAccess& store, const char* savepoint)
    : lock_(store.lock()), store_(store), savepoint_(QString::fromLatin1(savepoint))
{
    nested_ = store_.transactionDepth() > 0;
    if (!store_.beginTransaction())
        return;
    if (nested_ && !store_.exec(QStringLiteral("SAVEPOINT %1").arg(savepoint_))) {
        // Only gives back this level of the caller's transaction (nested:
        // no commit happens here), so it cannot fail in a way to report.
        (void)store_.endTransaction();
        return;
    }
    open_ = true;
}

StoreChange::~StoreChange() { rollback(); }

bool StoreChange::commit()
{
    if (!open_)
        return false;
    open_ = false;
    if (nested_) {
        // SQLite rolled the caller's transaction back: this group went with it.
        if (store_.transactionLost()) {
            (void)store_.endTransaction();
            return false;
        }
        const bool released = store_.exec(QStringLiteral("RELEASE %1").arg(savepoint_));
        // Nested: the caller's transaction commits later and reports that.
        (void)store_.endTransaction();
        return released;
    }
    return store_.endTransaction();
}

void StoreChange::rollback()
{
    if (!open_)
        return;
    open_ = false;
    if (nested_) {
        // Failing, the caller's transaction is ended by its own rollback or
        // failed commit; logged by the statement wrapper. A transaction SQLite
        // rolled back has no savepoint left to go back to.
        if (!store_.transactionLost() && (!store_.exec(QStringLiteral("ROLLBACK TO %1").arg(savepoint_))
            || !store_.exec(QStringLiteral("RELEASE %1").arg(savepoint_))))
            qCWarning(lcStore) << "savepoint" << savepoint_ << "not rolled back";
        // Nested: only this level goes; the caller's transaction stays open.
        (void)store_.endTransaction();
    } else {
        store_.rollbackTransaction();
    }
}
