#pragma once
// A small store with three repeating notes (two with files) and two sync
// accounts, for the fault-injection and kill tests: a clean roll-forward
// gives a known result, and every interrupted one must end in a state from
// which a second run reaches that same result.

#include "RollForwardFixture.h"

#include <QStringList>

class ScenarioTest : public RollForwardTest {
protected:
    struct Seeded {
        QString title;
        int idx;
        int copies;   // what a clean run makes
    };

    // Seeds the notes, files and accounts; closes nothing.
    void seed();
    // Saves the database file as pristine (the store is closed and reopened).
    void savePristine();
    // Puts the pristine database back and removes every file not seeded.
    void restorePristine();

    void closeStore();
    void openStore();

    // Everything that must not depend on the order of the work or the names
    // of copied files: per seeded note its rule and alarm, each copy's time,
    // rule and number of attached files, and the sync rows.
    QStringList snapshot();
    // Files in the attachment folders that no note names and that were not seeded.
    QStringList strayFiles();
    // Each seeded note is either untouched or completely rolled forward;
    // empty when so, else what is wrong.
    QString rolledOrUntouched();

    QList<Seeded> seeded;
    QStringList seededFiles;
    QString pristine;
};
