/*
 * Moves between Choosing, Waiting and Done around one PeerSession held in dialing_. choose() dials
 * and goes to Waiting; the session's connected signal leads to Done and hands it on, while its
 * ended signal goes back to Choosing so that another row can be tried. Done is final: choose() and
 * cancel() then do nothing.
 */
#include "platform/peer/PeerPicker.h"

#include <algorithm>

PeerPicker::PeerPicker(QString sessionId, QString ownName, QObject* parent)
    : QObject(parent), sessionId_(std::move(sessionId)), ownName_(std::move(ownName))
{
}

void PeerPicker::setPeers(QList<PeerEntry> peers)
{
    peers.erase(std::remove_if(peers.begin(), peers.end(),
                               [](const PeerEntry& p) { return p.name.isEmpty(); }),
                peers.end());
    // Names differing only in case are ordered by the second comparison, so "Anna" comes before
    // "anna" whatever order they came in, and the equality test below sees no false change.
    std::sort(peers.begin(), peers.end(), [](const PeerEntry& a, const PeerEntry& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    if (peers == peers_)
        return;
    peers_ = std::move(peers);
    emit peersChanged();
}

void PeerPicker::setProblem(const QString& problem)
{
    if (problem_ == problem)
        return;
    problem_ = problem;
    emit stateChanged();
}

bool PeerPicker::choose(int row)
{
    if (state_ != State::Choosing || row < 0 || row >= peers_.size())
        return false;
    const PeerEntry peer = peers_[row];
    PeerSession* session = PeerSession::dial(peer.host, peer.port, sessionId_, ownName_, this);
    session->setPeerName(peer.name);
    dialing_ = session;
    waitingFor_ = peer.name;
    state_ = State::Waiting;
    connect(session, &PeerSession::connected, this, [this, session] {
        if (dialing_ != session)
            return;
        dialing_ = nullptr;
        // Without this, the session's later end would delete it under its new owner.
        disconnect(session, nullptr, this, nullptr);
        state_ = State::Done;
        emit stateChanged();
        emit connected(session);
    });
    connect(session, &PeerSession::ended, this, [this, session] {
        session->deleteLater();
        if (dialing_ != session)
            return;
        dialing_ = nullptr;
        const QString name = waitingFor_;
        waitingFor_.clear();
        state_ = State::Choosing;
        emit stateChanged();
        emit refused(name);
    });
    emit stateChanged();
    return true;
}

void PeerPicker::cancel()
{
    if (state_ == State::Done)
        return;
    if (dialing_) {
        PeerSession* s = dialing_;
        dialing_ = nullptr;
        // Cut first, so that end() does not report a refusal for a cancelled dial.
        disconnect(s, nullptr, this, nullptr);
        s->end();
        s->deleteLater();
    }
    waitingFor_.clear();
    state_ = State::Done;
    emit stateChanged();
    emit cancelled();
}
