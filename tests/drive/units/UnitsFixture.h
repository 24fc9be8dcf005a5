#pragma once
// A store with two Drive accounts (1 and 6) and a note-service account (7),
// a fake Drive with the root folder "Velvet Quilo", a signed-in client, and
// helpers that run one unit to its end.

#include "DriveTestSupport.h"
#include "FaultRelay.h"
#include "Eventually.h"
#include "SyncRowsFixture.h"

#include "drive/units/GoogleUnitProcess.h"

#include "store/DBAccess.h"
#include "toolkit/text/FunctionText.h"

#include <QList>
#include <QString>

#include <memory>

// What a unit reported: its completion and its delegate reports.
struct UnitOutcome : GoogleUnitDelegate {
    int completions = 0;
    DriveFile result;
    DriveError error;
    struct Report {
        int type;
        int code;
        DriveError error;
    };
    QList<Report> reports;
    void responseDelegate(GoogleUnitProcess*, int type, int code, const DriveError& e) override
    {
        reports.append({type, code, e});
    }
    GoogleUnitProcess::Completion take()
    {
        return [this](const DriveFile& r, const DriveError& e) {
            result = r;
            error = e;
            ++completions;
        };
    }
    bool ended() const { return completions > 0 || !reports.isEmpty(); }
};

class UnitsFixture : public SyncRowsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit of the Drive account 1 with the fake's root id.
    std::unique_ptr<GoogleUnitProcess> unit(int type);
    // Starts u and waits until it completed or reported.
    void run(GoogleUnitProcess& u, UnitOutcome& out);

    // A local folder with rows for every account; account 1's row linked to
    // driveId (new Drive folder made when driveId is "new"), the others created.
    int addFolder(const QString& title, QString* driveId = nullptr);
    Data_SyncFolder folderRow(int localFolder, const Data_SyncUser& user) const;
    // A Drive folder in the root.
    QString addDriveFolder(const QString& title, bool trashed = false);
    // A note stored as the user would (rows for every account, marked created).
    int addNote(int folder, const QString& title, const QString& text, Data_Note base = {});
    Data_SyncNote noteRow(int localNote, const Data_SyncUser& user) const;
    // A document on the fake as an upload of that note source would leave it.
    QString addDocument(const QString& parent, const QString& title, const DocxNoteSource& source,
                        const QDateTime& modified = {});
    QByteArray docxOf(const DocxNoteSource& source);
    // The file as the fake gives it (files.get).
    DriveFile metadata(const QString& id);

    std::unique_ptr<FakeDrive> fake;
    // Set before SetUp: the client reaches the fake through a relay that can cut connections.
    bool throughRelay = false;
    // Set before SetUp: the client repeats requests as the app's sync engine's
    // does (syncEngineClientOptions), instead of never.
    bool appEngineClient = false;
    std::unique_ptr<FaultRelay> relay;
    std::unique_ptr<DriveClient> service;
    QString rootId;
    Data_SyncUser ever;   // the note-service account 7
    FunctionText text;
    QObject context;   // test-side Drive calls answer here
};
