/*
 * Builds the messages shown when a Drive import or export goes wrong. describe supplies the
 * error's wording to both failure texts, and the functions only put strings together, keeping no
 * state. Parts are separated by blank lines.
 */
#include "drive/oneway/DriveOneWayTexts.h"

#include "platform/core/Strings.h"

namespace DriveOneWayTexts {

// Prefers the error's own message; toString() stands in when that is empty.
QString describe(const DriveError& error)
{
    if (!error.message.isEmpty())
        return error.message;
    return error.toString();
}

QString serviceErrorText(const QString& helpAddress)
{
    return QStringLiteral("It could be a temporary error from Google Docs server.\ntry again after hours.\n"
                          "If the problem continues, click More Info button or visit ")
        + helpAddress;
}

QString downloadErrorText(const QString& title, const DriveError& error, const QString& helpAddress)
{
    // One arg call with three values fills all places in a single pass, so a title that contains
    // "%2" is shown as it is.
    return QStringLiteral("This error message is from Google Docs.\n\nDownload Note : \"%1\"\n%2\n\n%3")
        .arg(title, describe(error), serviceErrorText(helpAddress));
}

QString exportErrorText(const DriveError& error, const QList<DriveExportJob::NoteOutcome>& outcomes)
{
    QStringList lines;
    // A status above 0 means the service answered, and the number is shown; without one only the
    // description is given.
    if (error.httpStatus > 0)
        lines << LocalizedString(QStringLiteral("ow_drive_answer")).arg(describe(error)).arg(error.httpStatus);
    else
        lines << LocalizedString(QStringLiteral("ow_drive_no_answer")).arg(describe(error));
    const std::pair<DriveExportJob::Outcome, const char*> kinds[] = {
        {DriveExportJob::Outcome::Exported, "ow_exported"},
        {DriveExportJob::Outcome::NotExported, "ow_not_exported"},
        {DriveExportJob::Outcome::PerhapsExported, "ow_perhaps_exported"},
    };
    // Groups follow the order of kinds, not of the notes, and empty groups are left out. With A
    // exported, B perhaps exported and C not exported, the paragraphs after the error name A, then
    // C, then B.
    for (const auto& [kind, key] : kinds) {
        QStringList titles;
        for (const DriveExportJob::NoteOutcome& o : outcomes)
            if (o.outcome == kind)
                titles << QLatin1Char('"') + o.title + QLatin1Char('"');
        if (!titles.isEmpty())
            lines << LocalizedString(QLatin1String(key)).arg(titles.join(QStringLiteral(", ")));
    }
    return lines.join(QStringLiteral("\n\n"));
}

QString tooLargeAlertText(const QStringList& titles)
{
    // No titles give an empty string rather than a heading with nothing under it.
    if (titles.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString& t : titles)
        quoted << QLatin1Char('"') + t + QLatin1Char('"');
    return LocalizedString(QStringLiteral("18_04")) + QStringLiteral("\n\n") + quoted.join(QStringLiteral(", "));
}

} // namespace DriveOneWayTexts
