/*
 * Chooses the mDNS backend in use, the installed one or else Avahi, and turns TXT records into
 * text.
 */
#include "platform/mdns/Mdns.h"

#include "platform/mdns/AvahiMdns.h"

#include <QStringList>

namespace {
MdnsBackend* gInstalled = nullptr;
}

MdnsBackend& MdnsBackend::current()
{
    if (gInstalled)
        return *gInstalled;
    return avahiMdns();
}

void MdnsBackend::setCurrent(MdnsBackend* b)
{
    gInstalled = b;
}

QStringList mdnsTxtStrings(const QList<QPair<QByteArray, QByteArray>>& txt)
{
    // An empty value keeps its "=": key "a" gives "a=".
    QStringList out;
    for (const auto& [key, value] : txt)
        out << QString::fromUtf8(key + '=' + value);
    return out;
}
