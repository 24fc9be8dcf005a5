#pragma once
// A streaming reader of multipart/form-data bodies (RFC 7578) that does not
// care how the body is cut into pieces: a part header or a boundary split
// across any number of pieces is read the same as one that came whole. Part
// contents are handed on as they arrive, never held whole.

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

class MultipartReader {
public:
    struct Part {
        QByteArray name;       // the form field
        QByteArray fileName;   // as sent (empty for a plain field or no file chosen)
        bool hasFileName = false;
    };
    // Each returns false to stop reading (feed() then fails).
    struct Handlers {
        std::function<bool(const Part&)> begin;
        std::function<bool(const char* data, size_t size)> data;
        std::function<bool()> end;
    };

    // The boundary of a Content-Type value, or empty when it has none usable.
    static QByteArray boundaryOf(const QByteArray& contentType);

    MultipartReader(const QByteArray& boundary, Handlers handlers);

    // Reads the next piece of the body. False once the body is malformed or a
    // handler stopped; error() says which.
    bool feed(const char* data, size_t size);
    // True when the closing boundary was read: the body arrived whole.
    bool finished() const { return state_ == State::Done; }
    QString error() const { return error_; }

private:
    enum class State { Body, AfterDelimiter, Headers, Done, Failed };
    bool fail(const QString& why);
    bool readHeaders(const std::string& head);
    // Hands data on when inside a part (preamble data is dropped).
    bool handOn(const char* data, size_t size);

    std::string delimiter_;   // "\r\n--" + boundary
    Handlers handlers_;
    State state_ = State::Body;
    bool inPart_ = false;
    std::string carry_;       // bytes kept back that may start a delimiter, or the header so far
    QString error_;
};
