#pragma once
// The transfer of one note to a peer and of notes from it: both sides run
// this state machine, each for itself (no widgets; the screen shows what it
// signals).
//
// Sender: the package is built (off the main thread), the header goes out
// (state 1, then 2), the peer's reply (code 0, stage 1) starts the blocks
// (state 3), one block per event-loop turn, waiting while the channel's
// queue is full; the final reply (code 0, stage 2) ends the send. Any other
// reply fails it with "35_09" ("35_10" for an unknown kind). A reply that
// does not come within the limit (kFinalReplySeconds) ends the transfer and
// the session with it, so that no late reply is read as the start of
// something new: after the last block the other side may have stored the
// note, so the sender then says the outcome is unknown, as it does when the
// session ends at that point.
//
// A reply that arrives while this side is idle (a late one, or a failure
// reply to a transfer that already ended) is ignored: a failure reply is
// never answered with one, and each transfer gives one alert at most.
//
// Receiver: a header (state 0) is checked (kind, sizes within the cap) and
// answered; the blocks (state 4) are written to the package file; after the
// last one the digest is compared and the note imported (off the main
// thread, state 5: messages are ignored meanwhile); the final reply says
// whether it worked (code 0 or 3, stage 2). An import the session outlived
// is still told on this side, with an alert, as it came out.
//
// The session ending stops everything and removes the scratch files.

#include "backup/TransferPackage.h"
#include "backup/transport/TransferMessages.h"

#include <QByteArray>
#include "store/ports/BackupStore.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class FunctionDates;
class TransferChannel;

class TransferProtocol : public QObject {
    Q_OBJECT
public:
    static constexpr double kFinalReplySeconds = 60.0;

    struct Paths {
        QString package;   // the package file, built or received
        QString temp;      // the import's scratch folder
    };
    // The scratch folder's package and "temp".
    static Paths defaultPaths();

    // Keeps its own copy of the port (its workers may outlive it).
    TransferProtocol(const BackupStore& store, const FunctionDates& dates, Paths paths, QObject* parent = nullptr);
    ~TransferProtocol() override;

    // The channel in use (not owned), or null while unconnected.
    void setChannel(TransferChannel* channel);

    int fileSendState() const { return state_; }
    bool busy() const { return state_ != 0 || building_; }

    // Sends note noteIdx. False when a transfer is under way or unconnected.
    bool sendNote(int noteIdx, const QString& title);

    // From the channel's owner.
    void received(const QByteArray& message);
    void drained();
    // The session ended: stops sending and receiving, removes the scratch files.
    void sessionEnded();

    // How packages are made and imported; both run on a worker thread.
    // Default: TransferPackage's writer and loadNoteFile.
    using PackageMaker = std::function<TransferPackage::Built(int noteIdx, const QString& path, double sendTime)>;
    using Importer = std::function<TransferPackage::Imported(const QString& package, const QString& temp)>;
    void setPackageMaker(PackageMaker maker) { maker_ = std::move(maker); }
    void setImporter(Importer importer) { importer_ = std::move(importer); }
    // While it answers true no note comes in: a header is refused, and a
    // note whose last block arrives meanwhile is not imported; the sender is
    // told the transfer failed.
    void setRefusing(std::function<bool()> refusing) { refusing_ = std::move(refusing); }

    // Test hooks: the kind the header announces; a filter over the blocks sent.
    void setOutgoingKind(quint8 kind) { outgoingKind_ = kind; }
    void setBlockFilter(std::function<QByteArray(int index, const QByteArray& block)> filter)
    {
        blockFilter_ = std::move(filter);
    }
    qint64 maxPackageBytes() const { return maxPackage_; }
    // How long the sender waits for each reply (tests shorten it).
    void setReplyLimit(double seconds) { replyLimit_ = seconds; }
    // Test hook: each reply this side sends goes through it; calling `send`
    // (later, to hold it) sends it, unless the session ended meanwhile.
    using ReplyHook = std::function<void(const QByteArray& reply, std::function<void()> send)>;
    void setReplyHook(ReplyHook hook) { replyHook_ = std::move(hook); }

signals:
    // The overlay: shown with a text and the activity indicator, its bar,
    // hidden.
    void overlayShown(const QString& text);
    void progress(double fraction);
    void overlayHidden();
    // An alert titled with the text (one "OK" button).
    void alert(const QString& text);
    // A note arrived and was stored ("35_08" with its title).
    void noteReceived(int noteIdx, const QString& info);
    // A send ended well.
    void sendFinished();
    void stateChanged(int state);

private:
    void setState(int state);
    void fail(const QString& key);
    void reset();
    void sendBlock();
    void scheduleBlock();
    void receiveHeader(const QByteArray& message);
    void receiveReply(const QByteArray& message);
    void receiveBlock(const QByteArray& message);
    void finishReceive();
    void removeScratch();
    void packageBuilt(bool ok, const QString& title, const QByteArray& bytes);
    void imported(const TransferPackage::Imported& done, quint64 generation);
    // Gives up when the state has not moved on within the reply limit.
    void armReplyTimer();
    void giveUp();
    // True while the sender has sent every block and waits for the final reply.
    bool awaitingFinalReply() const;
    void sendReply(const QByteArray& message);

    BackupStore store_;
    const FunctionDates& dates_;
    Paths paths_;
    TransferChannel* channel_ = nullptr;
    qint64 maxPackage_;
    PackageMaker maker_;
    Importer importer_;
    std::function<bool()> refusing_;
    quint8 outgoingKind_ = TransferMessages::kKindNote;
    std::function<QByteArray(int, const QByteArray&)> blockFilter_;
    double replyLimit_ = kFinalReplySeconds;
    ReplyHook replyHook_;
    quint64 sessionNumber_ = 0;   // moves on when the session ends

    int state_ = 0;
    bool building_ = false;
    bool blockScheduled_ = false;
    bool waitingForDrain_ = false;
    quint64 generation_ = 0;   // a send or session's number; late work of an older one is dropped
    TransferMessages::Header header_;
    QByteArray noteData_;
    qint64 sentBytes_ = 0;
    int sendCount_ = 0;
    // Receiver.
    int currentfileSendPos_ = 0;
    qint64 receivedBytes_ = 0;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<struct TransferProtocolHash> hash_;
    qint32 lastStage_ = 0;   // the stage of the previous reply, for failure replies
};
