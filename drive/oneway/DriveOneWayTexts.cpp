#include "drive/oneway/DriveOneWayTexts.h"

#include "platform/core/Strings.h"

namespace DriveOneWayTexts {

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
    return QStringLiteral("This error message is from Google Docs.\n\nDownload Note : \"%1\"\n%2\n\n%3")
        .arg(title, describe(error), serviceErrorText(helpAddress));
}

QString exportErrorText(const DriveError& error, const QString& helpAddress)
{
    return QStringLiteral("This error message is from Google Docs.\n\n%1\n%2")
        .arg(describe(error), serviceErrorText(helpAddress));
}

QString tooLargeAlertText(const QStringList& titles)
{
    if (titles.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString& t : titles)
        quoted << QLatin1Char('"') + t + QLatin1Char('"');
    return LocalizedString(QStringLiteral("18_04")) + QStringLiteral("\n\n") + quoted.join(QStringLiteral(", "));
}

} // namespace DriveOneWayTexts
