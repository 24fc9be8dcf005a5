#pragma once
// The text of a restore's index on its way to the XML reader, in pieces as
// they are unpacked: every "&" that begins no reference becomes "&amp;"
// (archives of older writers hold raw ones), a declaration ("<!DOCTYPE",
// "<!ENTITY", anything "<!" but a comment or CDATA) is refused, and nothing
// the reader would have to hold whole can pass: a tag, comment, CDATA section
// or processing instruction longer than its bound is refused, and a run of
// character data is cut after kMaxRun characters (a reference counts as one),
// which is one more than any value the parser takes, so the parser still
// sees that the value was too long. Cuts fall between references and never
// inside a surrogate pair, so the text stays well-formed.

#include <QString>
#include <QStringView>

class IndexTextGate {
public:
    enum class Verdict {
        Passing,
        Declaration,   // a DTD, entity declaration or other "<!" markup
        TooLong,       // a tag, comment, CDATA section or instruction beyond its bound
    };

    static constexpr qsizetype kMaxTagLength = 4096;
    static constexpr qsizetype kMaxMarkupLength = 256 * 1024;
    static constexpr qsizetype kMaxRun = 256 * 1024 + 1;

    // Appends what passes of piece to *out. False once refused.
    bool feed(QStringView piece, QString* out);
    // The end of the text: appends what was held back. False when refused.
    bool finish(QString* out);
    Verdict verdict() const { return verdict_; }

private:
    enum class State { Text, Tag, Comment, CData, Instruction };
    bool run(QStringView text, bool final, QString* out);
    bool refuse(Verdict v)
    {
        verdict_ = v;
        return false;
    }

    State state_ = State::Text;
    Verdict verdict_ = Verdict::Passing;
    QString held_;          // the end of the last piece, when it could not be told yet
    qsizetype length_ = 0;  // characters of the current run or markup
    char16_t quote_ = 0;    // the quote open inside a tag, or 0
    char16_t last_[2] = {0, 0};   // the two characters before this one, inside other markup
};
