/*
 * Identifies the running build from the ELF notes mapped into the process, falling back to the
 * executable's size and modification time. The answer is worked out on the first call and kept for
 * the process.
 */
#include "platform/core/BuildId.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace BuildId {

QByteArray fromNotes(const char* notes, std::size_t size)
{
    // Each note: a header, then its name and its description, each padded to 4 bytes.
    std::size_t at = 0;
    // at never exceeds size, so the unsigned subtraction cannot wrap.
    while (size - at >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof header);
        at += sizeof header;
        // Rounds up to a multiple of 4: a length of 5 takes 8 bytes, 4 stays 4.
        const std::size_t name = (std::size_t(header.n_namesz) + 3) & ~std::size_t(3);
        const std::size_t desc = (std::size_t(header.n_descsz) + 3) & ~std::size_t(3);
        // name is tested first, which keeps size - at - name from wrapping.
        if (name > size - at || desc > size - at - name)
            return {};
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes + at, "GNU", 4) == 0
            && header.n_descsz > 0)
            return QByteArray(notes + at + name, int(header.n_descsz)).toHex();
        at += name + desc;
    }
    return {};
}

namespace {

int readMainProgram(dl_phdr_info* info, std::size_t, void* out)
{
    // The first object listed is the program itself.
    auto* id = static_cast<QByteArray*>(out);
    for (int i = 0; i < info->dlpi_phnum && id->isEmpty(); ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_NOTE)
            *id = fromNotes(reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz);
    }
    // Non-zero ends the iteration after this first object, so the shared libraries' ids are not
    // read.
    return 1;
}

} // namespace

QByteArray current()
{
    static const QByteArray id = [] {
        QByteArray found;
        dl_iterate_phdr(&readMainProgram, &found);
        if (!found.isEmpty())
            return found;
        const QFileInfo program(QStringLiteral("/proc/self/exe"));
        return QByteArray::number(program.size()) + '-'
            + QByteArray::number(program.lastModified().toMSecsSinceEpoch());
    }();
    return id;
}

} // namespace BuildId
