#pragma once
// A TCP relay on 127.0.0.1 in front of a test's HTTP server: the client talks
// to the relay, which passes every byte both ways, and cuts the connection
// carrying a chosen request at a chosen place, as a network that drops does.
// Then the network is back at once, or stays down (every connection refused)
// until reconnect().

#include <QByteArray>
#include <QString>

#include <memory>

class FaultRelay {
public:
    enum class Cut {
        BeforeWritten,   // the request never reaches the server
        BeforeAnswer,    // the server carried the request out; no byte of its answer comes back
        MidAnswer,       // the server carried it out; its answer stops part-way
    };

    explicit FaultRelay(int serverPort);
    ~FaultRelay();
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    bool running() const;
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

    // The request that carries the nth sighting (1-based) of mark among the
    // bytes clients send (a request line such as "POST /upload/drive/v2/files?",
    // or a call's name in the body) is cut at cut; when staysDown, the
    // network is down from then on. With also, only a sighting followed by
    // also in the bytes read with it counts.
    void cutRequest(const QByteArray& mark, Cut cut, bool staysDown, int nth = 1, const QByteArray& also = {});
    // Clears the cut and brings the network back.
    void reconnect();
    // Sightings of the cut's mark so far.
    int seen() const;
    // True once the cut was made.
    bool cutMade() const;

private:
    struct State;
    std::shared_ptr<State> s_;
};
