#pragma once
// The running program's build, for what is kept between runs and depends on
// the program's own code (pictures it drew, say): a new build sees an old
// run's copy as stale.

#include <QByteArray>

#include <cstddef>

namespace BuildId {

// The linker's build id of the running program as lower-case hex; without
// one, the program file's size and modification time. Never empty.
QByteArray current();

// The build id in an ELF note area (a PT_NOTE segment's bytes) as hex; empty
// when the area holds none or is malformed.
QByteArray fromNotes(const char* notes, std::size_t size);

} // namespace BuildId
