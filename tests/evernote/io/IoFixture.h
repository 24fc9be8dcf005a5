#pragma once
// The note transfer's fixture (a store with two sync accounts, the fake
// service with a default notebook, a signed-in client) and notes put
// straight on the service.

#include "TransferFixture.h"

#include <QDir>

class IoFixture : public TransferFixture {
protected:
    QByteArray marked(const QColor& colour, const QString& marker)
    {
        return text.setExifUserCommentWithImageData(pictureData(colour), marker);
    }


    // The files of folder that are not in before (the store's own sample pictures are).
    static QStringList added(const QString& folder, const QStringList& before)
    {
        QStringList out;
        for (const QString& f : filesIn(folder))
            if (!before.contains(f))
                out << f;
        return out;
    }

    static QList<Data_Note> storedNotes()
    {
        return gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
    }

    std::vector<edam::Note> serviceNotes()
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        std::vector<edam::Note> out;
        for (const auto& [guid, n] : service.account().notes())
            out.push_back(n);
        return out;
    }
};
