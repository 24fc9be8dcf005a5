/*
 * Filters index text between unpacking and the XML reader, one piece at a time. feed() and
 * finish() put any held-back end of the last piece in front of the new text and hand it to run(),
 * a character-by-character state machine whose state_, length_, quote_ and last_ carry over from
 * piece to piece. Unchanged stretches are copied in one go, and only a bare '&' is rewritten.
 * finish() must come last, since text may still be held until then, and after a refusal both calls
 * return false.
 */
#include "backup/IndexTextGate.h"

#include "backup/NoteIndexXml.h"

namespace {

bool startsWith(QStringView text, qsizetype at, const char* what)
{
    return text.mid(at).startsWith(QLatin1String(what));
}

} // namespace

bool IndexTextGate::feed(QStringView piece, QString* out)
{
    if (verdict_ != Verdict::Passing)
        return false;
    if (held_.isEmpty())
        return run(piece, false, out);
    const QString text = held_ + piece.toString();
    // Cleared before run(), which may hold back a new end of the joined text.
    held_.clear();
    return run(text, false, out);
}

bool IndexTextGate::finish(QString* out)
{
    if (verdict_ != Verdict::Passing)
        return false;
    const QString text = held_;
    held_.clear();
    return run(text, true, out);
}

// Returns false only on a refusal, and *out may by then already hold earlier parts of the same
// text. With final set nothing is held back: a cut-off reference counts as a bare '&', and a
// cut-off "<!" as a declaration.
bool IndexTextGate::run(QStringView text, bool final, QString* out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    qsizetype from = 0;   // the start of what is copied as it is
    auto flush = [&](qsizetype to) {
        if (to > from)
            out->append(text.mid(from, to - from));
        from = to;
    };
    auto hold = [&](qsizetype at) {
        flush(at);
        held_ = text.mid(at).toString();
        from = n;
        return true;
    };
    // A '&' at `at`: a reference passes whole, a bare one is escaped. Returns how
    // many characters it took, or 0 when a reference may go on in the next piece.
    auto ampersand = [&](qsizetype at) -> qsizetype {
        // A piece may end in "&am" with "p;" still to come. Escaping that at once would give
        // "&amp;amp;", so the gate waits until the longest reference would fit.
        if (!final && n - at < NoteIndexXml::kLongestReference)
            return 0;
        const qsizetype ref = NoteIndexXml::referenceLength(text, at);
        if (ref != 0)
            return ref;
        // For "a & b" this writes "a ", then "&amp;", and copying goes on after the '&'.
        flush(at);
        out->append(QLatin1String("&amp;"));
        from = at + 1;
        return 1;
    };
    while (i < n) {
        const QChar c = text[i];
        switch (state_) {
        case State::Text:
            if (c == QLatin1Char('<')) {
                // Enough to tell "<![CDATA[" from other markup.
                if (!final && n - i < 9)
                    return hold(i);
                if (text.mid(i + 1).startsWith(QLatin1Char('!'))) {
                    if (startsWith(text, i, "<!--"))
                        state_ = State::Comment;
                    else if (startsWith(text, i, "<![CDATA["))
                        state_ = State::CData;
                    else
                        return refuse(Verdict::Declaration);
                } else if (text.mid(i + 1).startsWith(QLatin1Char('?'))) {
                    state_ = State::Instruction;
                } else {
                    state_ = State::Tag;
                    quote_ = 0;
                }
                length_ = 1;
                last_[0] = last_[1] = 0;
                ++i;
                continue;
            }
            if (length_ >= kMaxRun) {
                // Past the longest run: dropped up to the next markup.
                flush(i);
                // length_ stays at kMaxRun until the next '<', in later pieces too. As from moves
                // along with i, the flush has nothing to copy after the first dropped character.
                ++i;
                from = i;
                continue;
            }
            if (c == QLatin1Char('&')) {
                const qsizetype took = ampersand(i);
                if (took == 0)
                    return hold(i);
                i += took;
                ++length_;
                continue;
            }
            if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                i += 2;
                ++length_;
                continue;
            }
            // The other half of the pair may open the next piece, and the two must be counted and
            // passed together.
            if (c.isHighSurrogate() && i + 1 == n && !final)
                return hold(i);
            ++i;
            ++length_;
            continue;
        case State::Tag:
            if (++length_ > kMaxTagLength)
                return refuse(Verdict::TooLong);
            // A '>' inside quotes belongs to the value, so the tag in <a b="x>y"> ends at the
            // second '>'.
            if (quote_ != 0) {
                if (c.unicode() == quote_)
                    quote_ = 0;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote_ = c.unicode();
            } else if (c == QLatin1Char('>')) {
                state_ = State::Text;
                length_ = 0;
                ++i;
                continue;
            }
            if (c == QLatin1Char('&')) {
                // An attribute's value: the same pass as text.
                const qsizetype took = ampersand(i);
                if (took == 0)
                    return hold(i);
                i += took;
                // The tag's bound is on raw characters, so "&amp;" adds 5 here: one was counted
                // above, and took - 1 adds the other 4.
                length_ += took - 1;
                continue;
            }
            ++i;
            continue;
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            if (++length_ > kMaxMarkupLength)
                return refuse(Verdict::TooLong);
            if (c == QLatin1Char('>')) {
                // last_ holds the two characters before this '>', which makes the ends "-->",
                // "]]>" and "?>" recognisable even when split between pieces. A '&' in these
                // sections is copied as it is, since no references are read there.
                const bool ends = state_ == State::Comment ? last_[0] == u'-' && last_[1] == u'-'
                                : state_ == State::CData   ? last_[0] == u']' && last_[1] == u']'
                                                           : last_[1] == u'?';
                if (ends) {
                    state_ = State::Text;
                    length_ = 0;
                }
            }
            last_[0] = last_[1];
            last_[1] = c.unicode();
            ++i;
            continue;
        }
        }
    }
    flush(n);
    return true;
}
