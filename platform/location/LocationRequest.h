#pragma once
// One best-accuracy position request. The default source is Qt Positioning's
// default position source, in the location module loaded on the first request
// (without the module the request fails); tests install a factory that makes
// a fake. Fixes arrive on the thread that made the request. The request stops
// itself after its time-out (30 s) whatever happens, and never reports after
// stop().

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Where positions come from. start() begins updates; fixes and errors are
// reported through the callbacks until stop().
class LocationSource {
public:
    virtual ~LocationSource() = default;
    std::function<void(double latitude, double longitude, double accuracy)> onFix;
    std::function<void(const QString& message)> onError;
    virtual bool start() = 0;  // false when there is no source
    virtual void stop() = 0;
};

class LocationRequest : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit LocationRequest(QObject* parent = nullptr);
    ~LocationRequest() override;

    // Starts updates; after timeoutMs the request stops (stopped() follows).
    void start(int timeoutMs = kDefaultTimeoutMs);
    void stop();
    bool isRunning() const { return running_; }

    // The factory of sources (null restores Qt Positioning's default source).
    using SourceFactory = std::function<std::unique_ptr<LocationSource>()>;
    static void setSourceFactory(SourceFactory factory);

signals:
    void fix(double latitude, double longitude, double accuracy);
    void failed(const QString& message);
    void stopped(bool timedOut);

private:
    std::unique_ptr<LocationSource> source_;
    QTimer timeout_;
    bool running_ = false;
};
