/*
 * Moves one note package at a time between two peers, with state_ deciding how the next message is
 * read. Sending runs from sendNote() through packageBuilt() and receiveReply() to repeated
 * sendBlock() calls; receiving runs from receiveHeader() through receiveBlock() to imported().
 * Both directions share header_, the package path and state_. Deferred work carries the
 * generation_ it was queued under, and reset() moves that number on, so late timers, blocks and
 * builds of an ended transfer are dropped, while a late import is still reported.
 */
#include "backup/transport/TransferProtocol.h"
#include "store/WorkerHolds.h"

#include "backup/BackupPaths.h"
#include "backup/TransferPackage.h"
#include "backup/transport/TransferChannel.h"
#include "backup/transport/TransferTexts.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Background.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/secrets/ServiceConfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>


namespace {
using namespace TransferMessages;
const QString kFailedKey = QStringLiteral("35_09");
const QString kUnknownKindKey = QStringLiteral("35_10");
const QString kOutcomeUnknownKey = QStringLiteral("transfer.outcome_unknown");

// Both texts go in through one arg() call, so a title that itself contains "%1" is not taken for a
// placeholder.
QString twoLines(const QString& key, const QString& title)
{
    return QStringLiteral("%1\n%2").arg(LocalizedString(key), title);
}
} // namespace

struct TransferProtocolHash {
    QCryptographicHash md5{QCryptographicHash::Md5};
};

TransferProtocol::Paths TransferProtocol::defaultPaths()
{
    return {TransferPackage::defaultPackagePath(), BackupPaths::tempFolder()};
}

TransferProtocol::TransferProtocol(const BackupStore& store, const FunctionDates& dates, Paths paths, QObject* parent)
    : QObject(parent), store_(store), dates_(dates), paths_(std::move(paths)),
      maxPackage_(ServiceConfig::transferMaxPackageBytes())
{
    // The importer keeps a pointer to dates, not a copy, so that object has to outlive any import
    // still running. The store is copied into both functions.
    const FunctionDates* d = &dates;
    maker_ = [db = store](int noteIdx, const QString& path, double sendTime) mutable {
        return TransferPackage::makeNoteZipFile(db, noteIdx, path, sendTime);
    };
    importer_ = [db = store, d](const QString& package, const QString& temp) mutable {
        return TransferPackage::loadNoteFile(db, *d, package, temp);
    };
}

// Defined here because the unique_ptr to TransferProtocolHash needs the complete type to delete
// it, and the header only declares it.
TransferProtocol::~TransferProtocol() = default;

void TransferProtocol::setChannel(TransferChannel* channel)
{
    channel_ = channel;
}

void TransferProtocol::setState(int state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

bool TransferProtocol::sendNote(int noteIdx, const QString& title)
{
    if (!channel_ || !channel_->isConnected() || busy())
        return false;
    reset();
    emit overlayShown(twoLines(QStringLiteral("35_07"), title));
    building_ = true;
    setState(1);
    // Taken after reset(), which moves the number too; the build's result counts only while it is
    // unchanged.
    const quint64 generation = ++generation_;
    const PackageMaker maker = maker_;
    const QString path = paths_.package;
    const double sendTime = Clock::now();
    struct Package {
        TransferPackage::Built built;
        QByteArray bytes;
    };
    // The store waits for the work before it goes.
    auto hold = std::make_shared<WorkerHolds::Hold>(store_.holdForWorker());
    // The work function uses captured copies and no members, as the worker may outlive this
    // object.
    Background::run<Package>(
        this,
        [maker, hold, noteIdx, path, sendTime] {
            Package p;
            p.built = maker(noteIdx, path, sendTime);
            hold->release();
            if (p.built.ok) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    p.bytes = file.readAll();
            }
            QFile::remove(path);   // the bytes travel from memory
            return p;
        },
        [this, generation](Package p) {
            if (generation_ == generation)
                packageBuilt(p.built.ok && !p.bytes.isEmpty(), p.built.title, p.bytes);
        });
    return true;
}

void TransferProtocol::packageBuilt(bool ok, const QString& title, const QByteArray& bytes)
{
    building_ = false;
    // A failed, empty or oversized package ends here, before a header goes out, so the peer hears
    // nothing of it.
    if (!ok || bytes.size() > maxPackage_ || !channel_) {
        fail(kFailedKey);
        return;
    }
    noteData_ = bytes;
    header_ = headerFor(noteData_, title);
    header_.kind = outgoingKind_;
    setState(1);
    if (!channel_->send(encode(header_))) {
        fail(kFailedKey);
        return;
    }
    // The state moves first, because armReplyTimer() remembers the state it was armed in.
    setState(2);
    armReplyTimer();
}

// The timer is not cancelled but outdated. If the header went out under generation 7, its reply
// moves the number to 8, and the timer finds a mismatch and does nothing. Call this after the
// state it should watch has been set.
void TransferProtocol::armReplyTimer()
{
    const quint64 generation = generation_;
    const int state = state_;
    DelayedCall::after(this, replyLimit_, [this, generation, state] {
        if (generation_ == generation && state_ == state)
            giveUp();
    });
}

// Depends on state_, header_ and sendCount_, which reset() clears, so callers ask before
// resetting.
bool TransferProtocol::awaitingFinalReply() const
{
    return state_ == 3 && header_.blockCount > 0 && sendCount_ >= header_.blockCount;
}

void TransferProtocol::giveUp()
{
    const bool unknown = awaitingFinalReply();
    emit overlayHidden();
    // Resetting before close() matters: if the owner reacts with sessionEnded(), that finds an
    // idle machine and adds no second alert.
    reset();
    // The transfer ends with its session: a reply that comes after this is
    // never read as part of anything else.
    if (channel_)
        channel_->close();
    emit alert(LocalizedString(unknown ? kOutcomeUnknownKey : kFailedKey));
}

void TransferProtocol::sendReply(const QByteArray& message)
{
    if (!channel_)
        return;
    if (!replyHook_) {
        channel_->send(message);
        return;
    }
    // A held reply is tied to the session, not to generation_, since the callers move generation_
    // on right after replying and the reply would then be dropped.
    QPointer<TransferProtocol> self(this);
    const quint64 session = sessionNumber_;
    replyHook_(message, [self, message, session] {
        if (self && self->channel_ && self->sessionNumber_ == session)
            self->channel_->send(message);
    });
}

void TransferProtocol::received(const QByteArray& message)
{
    if (!channel_)
        return;
    switch (state_) {
    case 0: receiveHeader(message); break;
    case 1:
    case 2:
    case 3: receiveReply(message); break;
    case 4: receiveBlock(message); break;
    default: break;   // an import under way
    }
}

void TransferProtocol::receiveHeader(const QByteArray& message)
{
    // A reply while idle belongs to a transfer that ended (a late one, or a
    // failure reply): answering it would start an endless exchange.
    if (message.size() == kReplySize)
        return;
    if (message.size() != kHeaderSize) {
        // Failure replies carry the stage of the last accepted step: 0 before a header has been
        // accepted in this session, 1 after one, 2 once the last block has come in.
        sendReply(reply(kFailed, lastStage_));
        fail(kFailedKey);
        return;
    }
    const Header h = decodeHeader(message);
    const int verdict = check(h, maxPackage_);
    if (verdict != kOk) {
        sendReply(reply(verdict, lastStage_));
        fail(verdict == kUnknownKind ? kUnknownKindKey : kFailedKey);
        return;
    }
    // Nothing has been started yet, so a refusal only answers the peer: no alert appears on this
    // side and the state stays 0.
    if (refusing_ && refusing_()) {
        channel_->send(reply(kFailed, lastStage_));
        return;
    }
    header_ = h;
    QDir().mkpath(QFileInfo(paths_.package).absolutePath());
    file_ = std::make_unique<QFile>(paths_.package);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file_.reset();
        sendReply(reply(kFailed, lastStage_));
        fail(kFailedKey);
        return;
    }
    hash_ = std::make_unique<TransferProtocolHash>();
    emit overlayShown(twoLines(QStringLiteral("35_11"), h.titleText()));
    emit progress(0.0);
    lastStage_ = 1;
    // The sender queues its first block for a later event-loop turn, so state 4 is set below
    // before blocks come in.
    sendReply(reply(kOk, 1));
    currentfileSendPos_ = 0;
    receivedBytes_ = 0;
    ++generation_;
    setState(4);
}

void TransferProtocol::receiveReply(const QByteArray& message)
{
    if (message.size() == kHeaderSize && state_ != 3) {
        // Both sides sent at once: neither transfer goes on.
        sendReply(reply(kFailed, lastStage_));
        fail(kFailedKey);
        return;
    }
    if (message.size() != kReplySize) {
        fail(kFailedKey);
        return;
    }
    qint32 code = 0, stage = 0;
    decodeReply(message, &code, &stage);
    // During the blocks a reply settles the whole transfer. Code 0 with stage 2 is success;
    // anything else is failure, such as the receiver rejecting a block half-way.
    if (state_ == 3) {
        if (code == kOk && stage == 2) {
            emit overlayHidden();
            // Reset before the signal, so a listener finds the machine idle and can start the next
            // send.
            reset();
            emit sendFinished();
        } else {
            fail(kFailedKey);
        }
        return;
    }
    if (code == kUnknownKind) {
        fail(kUnknownKindKey);
        return;
    }
    // noteData_ is empty while the package is still being built; an approval arriving then answers
    // no header of ours.
    if (code != kOk || noteData_.isEmpty()) {
        fail(kFailedKey);
        return;
    }
    ++generation_;   // the header reply's time limit is over
    setState(3);
    currentfileSendPos_ = 0;
    sentBytes_ = 0;
    sendCount_ = 0;
    emit progress(0.0);
    scheduleBlock();
}

void TransferProtocol::scheduleBlock()
{
    if (blockScheduled_)
        return;
    blockScheduled_ = true;
    const quint64 generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        // Cleared even when the generation is outdated; otherwise the flag would stay set and no
        // later transfer could schedule a block.
        blockScheduled_ = false;
        if (generation_ == generation)
            sendBlock();
    });
}

void TransferProtocol::drained()
{
    // Drains that come while sendBlock() is not paused are ignored, so they cannot add extra
    // turns.
    if (!waitingForDrain_)
        return;
    waitingForDrain_ = false;
    scheduleBlock();
}

void TransferProtocol::sendBlock()
{
    if (!channel_ || !channel_->isConnected() || state_ != 3 || sendCount_ >= header_.blockCount)
        return;
    if (channel_->queueFull()) {
        waitingForDrain_ = true;
        return;
    }
    QByteArray block;
    // For 2500 bytes the first two blocks are 1024 bytes each, from offsets 0 and 1024, and the
    // last takes the remaining 452 from 2048. A single-block package goes straight to the second
    // branch.
    if (sendCount_ < header_.blockCount - 1) {
        block = noteData_.mid(qsizetype(sendCount_) * header_.blockSize, header_.blockSize);
        sentBytes_ += header_.blockSize;
    } else if (sentBytes_ < header_.total) {
        block = noteData_.mid(sentBytes_);
        sentBytes_ = header_.total;
    }
    if (blockFilter_)
        block = blockFilter_(sendCount_, block);
    // A block the filter emptied is not sent but still counts as sent.
    const bool ok = block.isEmpty() || channel_->send(block);
    if (!ok) {
        fail(kFailedKey);
        return;
    }
    ++sendCount_;
    emit progress(double(sentBytes_) / double(header_.total));
    // The reply limit starts after the last block, so a long transfer does not use it up.
    if (sendCount_ < header_.blockCount)
        scheduleBlock();
    else
        armReplyTimer();
}

void TransferProtocol::receiveBlock(const QByteArray& message)
{
    // The tests run left to right, so a message that is empty, too long or beyond the announced
    // total is rejected before a byte is written.
    if (message.isEmpty() || message.size() > header_.blockSize || receivedBytes_ + message.size() > header_.total
        || file_->write(message) != message.size()) {
        sendReply(reply(kFailed, lastStage_));
        fail(kFailedKey);
        return;
    }
    hash_->md5.addData(message);
    receivedBytes_ += message.size();
    ++currentfileSendPos_;
    // Counts full blocks, so the last one can overshoot: 3 * 1024 / 2500 is about 1.23, capped at
    // 1.0.
    emit progress(qMin(1.0, double(qint64(currentfileSendPos_) * header_.blockSize) / double(header_.total)));
    if (currentfileSendPos_ < header_.blockCount)
        return;

    // Blocks may be shorter than announced, so the block count alone does not prove completeness.
    // flush() brings out write errors still hidden in the buffer.
    const bool whole = receivedBytes_ == header_.total && file_->flush();
    file_->close();
    // With file_ null, reset() no longer deletes the package, which the import still has to read.
    // From here on removal is explicit.
    file_.reset();
    const bool sameDigest = whole && hash_->md5.result() == header_.md5;
    hash_.reset();
    currentfileSendPos_ = 0;
    lastStage_ = 2;
    // Asked again because the answer may have changed since the header was accepted.
    if (!sameDigest || (refusing_ && refusing_())) {
        QFile::remove(paths_.package);
        sendReply(reply(kNotImported, 2));
        fail(kFailedKey);
        return;
    }
    // The import writes the store: off the main thread. Messages wait for it.
    setState(5);
    const quint64 generation = ++generation_;
    const Importer importer = importer_;
    const Paths paths = paths_;
    auto hold = std::make_shared<WorkerHolds::Hold>(store_.holdForWorker());
    Background::run<TransferPackage::Imported>(
        this,
        [importer, hold, paths] {
            TransferPackage::Imported imported = importer(paths.package, paths.temp);
            hold->release();
            return imported;
        },
        [this, generation](TransferPackage::Imported done) {
            imported(done, generation);
        });
}

void TransferProtocol::imported(const TransferPackage::Imported& done, quint64 generation)
{
    const bool ok = done.ok;
    // Posted before the generation check, since the store has changed whether or not the session
    // still exists.
    if (ok)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
    if (generation_ != generation) {
        // The session ended meanwhile: the peer cannot be told, this side
        // still is, as it came out (the screen is back at Connect).
        if (ok) {
            const QString info = TransferTexts::received(done.title, done.tagsCut);
            emit noteReceived(done.noteIdx, info);
            emit alert(info);
        } else {
            emit alert(LocalizedString(kFailedKey));
        }
        return;
    }
    if (!ok) {
        sendReply(reply(kNotImported, 2));
        fail(kFailedKey);
        return;
    }
    // The peer is told first; noteReceived comes after reset(), so its listeners find state 0.
    sendReply(reply(kOk, 2));
    emit overlayHidden();
    reset();
    emit noteReceived(done.noteIdx, TransferTexts::received(done.title, done.tagsCut));
}

// channel_ and lastStage_ are left alone, so the session goes on. An open file_ means a
// half-received package, which is deleted. The state changes last, so stateChanged listeners see
// the fields already cleared.
void TransferProtocol::reset()
{
    ++generation_;
    header_ = Header();
    noteData_.clear();
    sentBytes_ = 0;
    sendCount_ = 0;
    currentfileSendPos_ = 0;
    receivedBytes_ = 0;
    waitingForDrain_ = false;
    if (file_) {
        file_->close();
        file_.reset();
        QFile::remove(paths_.package);
    }
    hash_.reset();
    setState(0);
}

// Ends the transfer on this side only. Callers that owe the peer an answer send it before calling
// this.
void TransferProtocol::fail(const QString& key)
{
    emit overlayHidden();
    reset();
    emit alert(LocalizedString(key));
}

void TransferProtocol::sessionEnded()
{
    // Dropping the channel and moving the session number first keeps held replies from going out
    // on a later session.
    channel_ = nullptr;
    ++sessionNumber_;
    // Every block went out: the other side may have stored the note.
    const bool unknown = awaitingFinalReply();
    // Read before reset() changes state_. Deleting the files now would pull them from under a
    // worker still using them.
    const bool workerOwnsFiles = building_ || state_ == 5;
    building_ = false;
    emit overlayHidden();
    reset();
    lastStage_ = 0;
    // A build or an import under way removes its own files when it ends.
    if (!workerOwnsFiles)
        removeScratch();
    // A transfer cut off at any other point ends here without an alert.
    if (unknown)
        emit alert(LocalizedString(kOutcomeUnknownKey));
}

// Takes the temp folder with everything in it. A missing file or folder is no error, so an idle
// session may end here too.
void TransferProtocol::removeScratch()
{
    QFile::remove(paths_.package);
    QDir(paths_.temp).removeRecursively();
}
