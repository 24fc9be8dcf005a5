#pragma once
// A started store in a temporary home, with helpers to fill it, to make
// archives by hand and to start over with an empty store in a new home.

#include "StoreTestSupport.h"

#include "backup/BackupFunction.h"
#include "store/DBAccess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

class BackupTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the store and starts an empty one in a new home.
    void freshStore();
    // Takes the first start's sample notes, folders and pictures away.
    void clearStore();

    int addFolder(const QString& title, bool lock = false, bool sync = true, int type = 0);
    // A mirror folder row of a device calendar (type -3).
    int addMirrorFolder(const QString& title);
    // Inserts the note with its text; returns the new idx.
    int addNote(Data_Note note, const QString& text);
    // Writes a file into an attachment folder ("image", "draw", "map").
    void putFile(const QString& folder, const QString& name, const QByteArray& bytes);
    QByteArray fileBytes(const QString& folder, const QString& name) const;
    QString folderPath(const QString& folder) const;

    // A zip under the given password with these entries, in order.
    static bool makeArchive(const QString& path, const QList<std::pair<QString, QByteArray>>& entries,
                            const QByteArray& password);
    // The archive's path in Documents.
    QString documentsFile(const QString& name) const;
    // An index of these folder and note items (their XML as given).
    static QByteArray indexXml(const QStringList& folderItems, const QStringList& noteItems);

    int noteCount();
    int folderCount();
    // Every file below the home, relative, sorted (to find strays).
    QStringList allFiles() const;

    // Runs a backup on this thread; the name, empty on failure.
    QString backup(int type, QList<double>* progress = nullptr);
    // Runs a restore on this thread.
    int restore(int source, const QString& name, QList<double>* progress = nullptr);

    std::unique_ptr<BackupFunction> engine;
};

QByteArray testBytes(qsizetype n, quint32 seed);
