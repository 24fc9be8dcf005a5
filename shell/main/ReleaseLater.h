#pragma once
// Releases a child screen on a later turn of the event loop: the screen may
// be the caller of the code that lets it go. Its widget must have no parent.

#include <QObject>

#include <memory>

namespace detail {
class Releaser : public QObject {
public:
    explicit Releaser(std::shared_ptr<void> held) : held_(std::move(held)) {}
private:
    std::shared_ptr<void> held_;
};
} // namespace detail

template <class T>
void releaseLater(std::unique_ptr<T> child)
{
    if (!child)
        return;
    (new detail::Releaser(std::shared_ptr<T>(std::move(child))))->deleteLater();
}
