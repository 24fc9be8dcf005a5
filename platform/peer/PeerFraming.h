#pragma once
// Messages between peers travel as frames: a 4-byte little-endian length,
// then that many bytes. So a message arrives whole and alone, whatever the
// network cuts it into. A frame over kMaxFrameBytes is a broken or hostile
// peer: the reader stops for good.

#include <QByteArray>
#include <QList>

namespace PeerFraming {

inline constexpr qsizetype kMaxFrameBytes = 64 * 1024;

// The frame of one message (at most kMaxFrameBytes).
QByteArray frame(const QByteArray& message);

class Reader {
public:
    // Takes bytes as they arrive and appends every message they complete to
    // *out. False (for good) once a frame announced more than the limit.
    bool feed(const QByteArray& bytes, QList<QByteArray>* out);
    bool failed() const { return failed_; }

private:
    QByteArray pending_;
    bool failed_ = false;
};

} // namespace PeerFraming
