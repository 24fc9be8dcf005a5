/*
 * Checks reading a program's build id, both from the running program and from ELF notes built by
 * hand. The note helper lays out the bytes of one note and read passes a run of them to the
 * parser, which gives the id as lowercase hex, or nothing when the notes hold no usable id.
 */
#include "platform/core/BuildId.h"

#include <QByteArray>

#include <cstring>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

namespace {

// One ELF note: its header, then name and description padded to 4 bytes.
QByteArray note(quint32 type, const QByteArray& name, const QByteArray& desc)
{
    ElfW(Nhdr) h{};
    // The header records the unpadded lengths; a reader has to round them up to find the next
    // part.
    h.n_namesz = quint32(name.size());
    h.n_descsz = quint32(desc.size());
    h.n_type = type;
    QByteArray out(reinterpret_cast<const char*>(&h), sizeof h);
    // A 5-byte id gets 3 zero bytes. The outer % 4 keeps a length already divisible by 4, such as
    // the 4-byte name, from gaining 4 more.
    auto pad = [](QByteArray b) { return b + QByteArray((4 - b.size() % 4) % 4, '\0'); };
    return out + pad(name) + pad(desc);
}

QByteArray read(const QByteArray& notes)
{
    return BuildId::fromNotes(notes.constData(), std::size_t(notes.size()));
}

TEST(BuildId, TheRunningProgramHasOneAndItStaysTheSame)
{
    const QByteArray id = BuildId::current();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(BuildId::current(), id);
}

TEST(BuildId, ReadFromTheGnuNoteAmongOthers)
{
    const QByteArray gnuName("GNU\0", 4);
    const QByteArray id("\x7b\x69\xc5\x71\x5a", 5);   // an odd length: padded
    const QByteArray abiTag = note(NT_GNU_ABI_TAG, gnuName, QByteArray(16, '\0'));
    EXPECT_EQ(read(abiTag + note(NT_GNU_BUILD_ID, gnuName, id)), QByteArray("7b69c5715a"));
    EXPECT_EQ(read(note(NT_GNU_BUILD_ID, gnuName, id) + abiTag), QByteArray("7b69c5715a"));

    struct Case {
        const char* what;
        QByteArray notes;
    };
    const QByteArray good = note(NT_GNU_BUILD_ID, gnuName, id);
    QByteArray hugeName = good;
    const quint32 huge = 0xFFFFFFF0u;
    // The name length is the header's first field and the description length follows at offset 4.
    std::memcpy(hugeName.data(), &huge, 4);
    QByteArray longDesc = good;
    const quint32 more = 64;
    std::memcpy(longDesc.data() + 4, &more, 4);
    // The good note is 12 + 4 + 8 = 24 bytes: 8 bytes cut into the header, and 20 leave 4 of the
    // id's 5 bytes.
    for (const Case& c : {Case{"none", {}}, Case{"only another note", abiTag},
                          Case{"another owner", note(NT_GNU_BUILD_ID, QByteArray("XYZ\0", 4), id)},
                          Case{"empty id", note(NT_GNU_BUILD_ID, gnuName, {})},
                          Case{"cut header", good.left(8)}, Case{"cut id", good.left(good.size() - 4)},
                          Case{"name past the end", hugeName}, Case{"id past the end", longDesc}})
        EXPECT_TRUE(read(c.notes).isEmpty()) << c.what;
}

} // namespace
