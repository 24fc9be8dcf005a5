#pragma once
// A restore stopped because what ran it went away before it ended (the app
// quit): nobody is left to tell the user how far it came, so the job keeps
// it in a small file of the data home and the next start tells it, once.
// One record at a time: a later one replaces it. Any thread.

#include <QString>

#include <optional>

struct StoppedRestore {
    // The archive in the backup folder (Documents), from which a new restore
    // adds the rest; empty when no copy is kept there.
    QString fileName;
    int notesMerged = 0;

    // Written whole or not at all, and on the disk once it answers true.
    [[nodiscard]] static bool write(const StoppedRestore& record);
    // The record left by an earlier run, removed as it is read; none when
    // there is none or it cannot be read.
    static std::optional<StoppedRestore> take();
    // Where the record lives: beside the store.
    static QString path();
};
