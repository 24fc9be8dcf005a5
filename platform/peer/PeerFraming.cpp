/*
 * Puts a length before each message on the way out, and collects bytes on the way in until whole
 * messages can be cut off again.
 */
#include "platform/peer/PeerFraming.h"

#include <QtEndian>

namespace PeerFraming {

QByteArray frame(const QByteArray& message)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(message.size()), out.data());
    out += message;
    return out;
}

bool Reader::feed(const QByteArray& bytes, QList<QByteArray>* out)
{
    if (failed_)
        return false;
    pending_ += bytes;
    qsizetype pos = 0;
    while (pending_.size() - pos >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(pending_.constData() + pos);
        if (length > quint32(kMaxFrameBytes)) {
            failed_ = true;
            pending_.clear();
            return false;
        }
        // With 03 00 00 00 61 pending, length is 3 but one byte has come, so all five wait for the
        // next call.
        if (pending_.size() - pos - 4 < qsizetype(length))
            break;
        out->append(pending_.mid(pos + 4, length));
        pos += 4 + qsizetype(length);
    }
    pending_.remove(0, pos);
    return true;
}

} // namespace PeerFraming
