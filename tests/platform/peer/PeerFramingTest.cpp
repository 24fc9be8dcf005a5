// Frames keep each message whole and alone whatever the network cuts the
// bytes into; a frame announcing more than the limit ends reading for good.

#include "platform/peer/PeerFraming.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(qsizetype n, char c) { return QByteArray(n, c); }

TEST(PeerFramingTest, MessagesComeOutWholeHoweverTheBytesArrive)
{
    // Covers the edges too: an empty message must still come out as an entry of its own, and one
    // of exactly kMaxFrameBytes is still allowed.
    const QList<QByteArray> messages = {bytes(288, 'h'), bytes(8, 'r'), bytes(1024, 'b'), bytes(1, 'x'),
                                        QByteArray(), bytes(PeerFraming::kMaxFrameBytes, 'm')};
    QByteArray stream;
    for (const QByteArray& m : messages)
        stream += PeerFraming::frame(m);
    // Pieces of 1 and 3 bytes cut even the four-byte length apart; the last size delivers
    // everything in one feed.
    for (qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(1000), stream.size()}) {
        SCOPED_TRACE(piece);
        PeerFraming::Reader reader;
        QList<QByteArray> out;
        for (qsizetype pos = 0; pos < stream.size(); pos += piece)
            ASSERT_TRUE(reader.feed(stream.mid(pos, piece), &out));
        EXPECT_EQ(out, messages);
    }
}

TEST(PeerFramingTest, TheLengthIsLittleEndian)
{
    // The size 7 is given because the text holds zero bytes, and the literal is split because
    // "abc" would otherwise be read as more hex digits.
    EXPECT_EQ(PeerFraming::frame("abc"), QByteArray("\x03\x00\x00\x00" "abc", 7));
    // 288 is 0x120, so the low byte 0x20 comes first, then 0x01.
    EXPECT_EQ(PeerFraming::frame(bytes(288, 'h')).left(4), QByteArray("\x20\x01\x00\x00", 4));
}

TEST(PeerFramingTest, AFrameOverTheLimitEndsReading)
{
    PeerFraming::Reader reader;
    QList<QByteArray> out;
    QByteArray big(4, '\0');
    const quint32 n = PeerFraming::kMaxFrameBytes + 1;
    memcpy(big.data(), &n, 4);
    // The good frame ahead of the bad length is still delivered, though the feed as a whole
    // reports failure.
    EXPECT_FALSE(reader.feed(PeerFraming::frame("ok") + big, &out));
    EXPECT_EQ(out, QList<QByteArray>({"ok"}));
    EXPECT_TRUE(reader.failed());
    EXPECT_FALSE(reader.feed(PeerFraming::frame("later"), &out));
    EXPECT_EQ(out.size(), 1);
}

} // namespace
