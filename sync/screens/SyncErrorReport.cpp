/*
 * Turns the error lists of a sync into display entries and into a report zip, without any widgets.
 * shownErrors flattens the lists, entryHtml formats one error, and reportErrors keeps those fit
 * for the report. createErrorNoteZip calls indexXml, which looks the failed items up in the store
 * and returns the indexes of the notes it wrote, and then adds one text file for each of these.
 */
#include "sync/screens/SyncErrorReport.h"

#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/SyncSite.h"
#include "store/DBAccess.h"
#include "toolkit/text/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

namespace SyncErrorReport {

namespace {

void take(QList<SyncError>& out, const std::optional<QList<SyncError>>& list)
{
    // A list that was never set adds nothing, just like an empty one.
    if (list)
        out.append(*list);
}

QString xmlText(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

QList<SyncError> shownErrors(const QList<std::shared_ptr<SyncErrorList>>& lists, int site)
{
    QList<SyncError> out;
    for (const std::shared_ptr<SyncErrorList>& l : lists) {
        if (!l)
            continue;
        take(out, l->generalList);
        take(out, l->notebookList);
        take(out, l->noteList);
        // Tags exist only in the note service's list type, so the site must match and the cast
        // must succeed; a list of another type gives null and is passed over.
        if (site == SyncSite::NoteService) {
            if (auto* ever = dynamic_cast<const EvernoteErrorList*>(l.get()))
                take(out, ever->tagList);
        }
    }
    return out;
}

QString entryHtml(const SyncError& e)
{
    // The service's texts are escaped before they go in, so a title such as <b> appears as typed
    // instead of changing the markup.
    return QStringLiteral(
               "<div style=\"border:#ccc solid; border-width:2px; padding:0px; margin:12px 5px 10px 5px; "
               "font-family:Arial, Helvetica, sans-serif\"><div style=\"padding:6px 10px 6px 10px; "
               "background-color:#ddd; font-weight:bold; font-size:14px\">%1</div><div style=\"padding:10px 10px 6px "
               "10px;  font-size:12px\" >%2</div><div style=\"padding:10px 10px 6px 10px;  font-size:12px\" "
               ">%3</div><div style=\"padding:0px 10px 8px 10px;  font-size:12px\">Error Code : %4</div></div>")
        .arg(e.itemTitle.toHtmlEscaped(), e.extraInfo.toHtmlEscaped(), e.errorDetail.toHtmlEscaped())
        .arg(e.errorCode);
}

QList<SyncError> reportErrors(const QList<SyncError>& errors)
{
    QList<SyncError> out;
    for (const SyncError& e : errors) {
        // -1 marks an error tied to no item. Other values pass, but indexXml writes entries only
        // for 1, a folder, and 2, a note.
        if (e.errortype != -1)
            out.append(e);
    }
    return out;
}

QByteArray indexXml(const QList<SyncError>& errors, QList<int>* noteIdxs)
{
    QString xml = QStringLiteral("<velvetquilo><packversion>1</packversion>");
    for (const SyncError& e : errors) {
        // Without a store the loop ends at once, and the result is still a complete document, only
        // without items.
        if (!gDBAccess)
            break;
        if (e.errortype == 1) {
            if (auto f = gDBAccess->getFolderWithIdx(e.erroridx)) {
                xml += QStringLiteral("<folderitem><type>%1</type><title>%2</title><errorcode>%3</errorcode>"
                                      "<desc>%4</desc></folderitem>")
                           .arg(f->type())
                           .arg(xmlText(f->title()))
                           .arg(e.errorCode)
                           .arg(xmlText(e.errorDescription));
            }
        } else if (e.errortype == 2) {
            if (std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(e.erroridx)) {
                xml += QStringLiteral("<noteitem><idx>%1</idx><title>%2</title><errorcode>%3</errorcode>"
                                      "<desc>%4</desc></noteitem>")
                           .arg(n->idx())
                           .arg(xmlText(n->title()))
                           .arg(e.errorCode)
                           .arg(xmlText(e.errorDescription));
                // The index is recorded only for a note that was found, so the text files made
                // from this list match the noteitem entries.
                if (noteIdxs)
                    noteIdxs->append(n->idx());
            }
        }
    }
    xml += QStringLiteral("</velvetquilo>");
    return xml.toUtf8();
}

bool createErrorNoteZip(const QString& path, const QList<SyncError>& errors)
{
    QList<int> notes;
    const QByteArray index = indexXml(errors, &notes);
    bool ok = false;
    {
        // The inner block ends the writer's life before the file may be removed below.
        ZipWriter zip;
        if (zip.create(path)) {
            ok = zip.addData(index, QStringLiteral("noteinfo.xml"));
            for (int idx : notes) {
                // The first failed write stops the rest, since the zip will be discarded anyway.
                if (!ok)
                    break;
                const QString text = gDBAccess ? gDBAccess->getNoteTextByIdx(idx) : QString();
                ok = zip.addData(text.toUtf8(), QStringLiteral("text_%1.txt").arg(idx));
            }
            // close() stands first so that it runs even when ok is already false; the other way
            // round, && would skip it.
            ok = zip.close() && ok;
        }
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

QString mailSubject() { return QStringLiteral("[Quilo] Request sync troubleshooting"); }

QString mailBody()
{
    // The version is printed with two decimals, so 9.3 becomes 9.30.
    return QStringLiteral("<br/><br/><br/><br/><br/>Quilo Version : v%1<br/>iOS Version : v%2<br/>Device : %3")
        .arg(QCoreApplication::applicationVersion())
        .arg(QString::number(gSettings.systemVersion, 'f', 2))
        .arg(QSysInfo::currentCpuArchitecture());
}

} // namespace SyncErrorReport
