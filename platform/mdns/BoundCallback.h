#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// A callback bound to a context object: runs only while the context lives, so a
// late answer from the network never reaches a screen that has gone.
template <class... Args>
struct BoundCallback {
    QPointer<QObject> context;
    std::function<void(Args...)> fn;
    void set(QObject* c, std::function<void(Args...)> f)
    {
        context = c;
        fn = std::move(f);
    }
    void operator()(Args... args) const
    {
        if (context && fn)
            fn(args...);
    }
};
