#pragma once
// The note transfer's fixture (a store with two sync accounts, the fake
// service with a default notebook, a signed-in client) and notes put
// straight on the service.

#include "TransferFixture.h"

#include <QDir>

struct ServicePicture {
    QByteArray bytes;
    std::string mime = "image/jpeg";
};

class IoFixture : public TransferFixture {
protected:
    // A note on the service: before, then per picture one "en-media" block
    // followed by "_", then footer.
    std::string serviceNote(const QString& title, const QString& before, const QList<ServicePicture>& pictures = {},
                            const QString& footer = QString(), int64_t createdSeconds = 1760000000)
    {
        QString body = before;
        edam::Note n;
        n.__set_title(title.toStdString());
        n.__set_notebookGuid(notebook);
        n.__set_created(createdSeconds * 1000);
        std::vector<edam::Resource> resources;
        for (const ServicePicture& p : pictures) {
            body += QStringLiteral("<div><en-media hash=\"%1\" type=\"%2\"/></div>")
                        .arg(md5Hex(p.bytes), QString::fromStdString(p.mime))
                + QLatin1Char('_');
            edam::Resource r;
            r.__set_mime(p.mime);
            edam::Data d;
            d.__set_body(p.bytes.toStdString());
            r.__set_data(d);
            resources.push_back(r);
        }
        if (!resources.empty())
            n.__set_resources(resources);
        n.__set_content(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + body + footer + "</en-note>")
                            .toStdString());
        std::lock_guard<std::mutex> lock(service.account().mutex());
        return service.account().createNote(n).guid;
    }

    QByteArray marked(const QColor& colour, const QString& marker)
    {
        return text.setExifUserCommentWithImageData(pictureData(colour), marker);
    }

    static QStringList filesIn(const QString& folder)
    {
        return QDir(DataHome::quiloFolder() + "/" + folder).entryList(QDir::Files, QDir::Name);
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
