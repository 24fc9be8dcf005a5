#pragma once
// A text made from its source by replacing pieces with shorter ones, written
// straight into one buffer as long as the source: the readers' passes over
// whole notes build their results this way instead of appending run by run.

#include <QString>
#include <QStringView>

#include <algorithm>

namespace vqtext {

class ShrinkingCopy {
public:
    explicit ShrinkingCopy(const QString& source)
        : in_(reinterpret_cast<const char16_t*>(source.constData())), size_(source.size()),
          out_(source.size(), Qt::Uninitialized), begin_(reinterpret_cast<char16_t*>(out_.data())), at_(begin_)
    {
    }

    // The source from where the last replacement ended up to at, then by in
    // place of the length characters at at. by must be no longer than length
    // and at no earlier than the last replacement's end.
    void replace(qsizetype at, qsizetype length, QStringView by)
    {
        at_ = std::copy(in_ + from_, in_ + at, at_);
        at_ = std::copy(by.utf16(), by.utf16() + by.size(), at_);
        from_ = at + length;
    }
    void replace(qsizetype at, qsizetype length, QLatin1String by)
    {
        at_ = std::copy(in_ + from_, in_ + at, at_);
        at_ = std::transform(by.begin(), by.end(), at_, [](char c) { return char16_t(uchar(c)); });
        from_ = at + length;
    }
    void replace(qsizetype at, qsizetype length, char16_t by) { replace(at, length, QStringView(&by, 1)); }

    // Where the last replacement ended: the source is copied on from there.
    qsizetype resumeAt() const { return from_; }

    // The rest of the source copied: the text made.
    QString finish()
    {
        at_ = std::copy(in_ + from_, in_ + size_, at_);
        from_ = size_;
        out_.truncate(at_ - begin_);
        return std::move(out_);
    }

private:
    const char16_t* in_;
    qsizetype size_;
    QString out_;
    char16_t* begin_;
    char16_t* at_;
    qsizetype from_ = 0;
};

} // namespace vqtext
