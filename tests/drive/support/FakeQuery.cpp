/*
 * Turns a q string into a predicate that can be run on many files. parse() cuts the text into
 * tokens, and a recursive descent parser then builds nested lambdas from them, one function for
 * each level of binding. An empty Pred means failure and is handed up through the levels, while
 * the message waits in the parser's error. The lambdas capture their operands by value, so the
 * stored predicate needs neither the tokens nor the parser afterwards, and matches() only calls
 * it.
 */
#include "FakeQuery.h"

#include <QList>

namespace {

// For a String, text holds the content without its quotes and with the backslashes resolved. The
// kind keeps a quoted 'and' apart from the joining word.
struct Token {
    enum Kind { Word, String, Op, Open, Close, End } kind = End;
    QString text;
};

// Spaces only separate tokens, so title='x' and title = 'x' give the same list. On failure *error
// is set and *out may hold the tokens read so far. error must not be null.
bool tokenize(const QString& q, QList<Token>* out, QString* error)
{
    qsizetype i = 0;
    while (i < q.size()) {
        const QChar c = q[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString s;
            ++i;
            bool closed = false;
            while (i < q.size()) {
                if (q[i] == QLatin1Char('\\')) {
                    if (i + 1 >= q.size()) {
                        *error = QStringLiteral("dangling backslash");
                        return false;
                    }
                    // The character after the backslash is taken as it stands and both are
                    // skipped, so 'it\'s' becomes it's and the inner quote doesn't end the string.
                    s += q[i + 1];
                    i += 2;
                } else if (q[i] == QLatin1Char('\'')) {
                    closed = true;
                    ++i;
                    break;
                } else {
                    s += q[i++];
                }
            }
            if (!closed) {
                *error = QStringLiteral("unterminated string");
                return false;
            }
            out->append(Token{Token::String, s});
        } else if (c == QLatin1Char('(')) {
            out->append(Token{Token::Open, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out->append(Token{Token::Close, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char('=')) {
            out->append(Token{Token::Op, QStringLiteral("=")});
            ++i;
        } else if (c == QLatin1Char('!') && i + 1 < q.size() && q[i + 1] == QLatin1Char('=')) {
            out->append(Token{Token::Op, QStringLiteral("!=")});
            i += 2;
        } else if (c.isLetter()) {
            QString w;
            while (i < q.size() && q[i].isLetterOrNumber())
                w += q[i++];
            out->append(Token{Token::Word, w});
        } else {
            *error = QStringLiteral("unexpected character '%1'").arg(c);
            return false;
        }
    }
    // The End token lets the parser look at the current token without a bounds check.
    out->append(Token{Token::End, {}});
    return true;
}

using Pred = std::function<bool(const FakeQueryFile&)>;

class Parser {
public:
    Parser(const QList<Token>& t) : t_(t) {}
    QString error;

    // Lowest level: it joins whole "and" groups, so a or b and c is read as a or (b and c). It
    // stops at the first token that isn't "or", leaving the caller to check for a closing
    // parenthesis or the end.
    Pred expr()
    {
        Pred left = andExpr();
        while (left && isWord(QStringLiteral("or"))) {
            ++at_;
            Pred right = andExpr();
            if (!right)
                return {};
            left = [left, right](const FakeQueryFile& f) { return left(f) || right(f); };
        }
        return left;
    }
    bool atEnd() const { return t_[at_].kind == Token::End; }

private:
    // The comparison is case-sensitive, so AND doesn't join terms.
    bool isWord(const QString& w) const
    {
        return t_[at_].kind == Token::Word && t_[at_].text == w;
    }
    Pred fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return {};
    }
    Pred andExpr()
    {
        Pred left = term();
        while (left && isWord(QStringLiteral("and"))) {
            ++at_;
            Pred right = term();
            if (!right)
                return {};
            left = [left, right](const FakeQueryFile& f) { return left(f) && right(f); };
        }
        return left;
    }
    // Reads one term or a parenthesised expression and leaves at_ on the token after it. The first
    // token decides the form: a string can only begin 'v' in parents, a word is a field name.
    Pred term()
    {
        const Token tok = t_[at_];
        if (tok.kind == Token::Open) {
            ++at_;
            Pred inner = expr();
            if (!inner)
                return {};
            if (t_[at_].kind != Token::Close)
                return fail(QStringLiteral("missing )"));
            ++at_;
            return inner;
        }
        if (tok.kind == Token::String) {
            ++at_;
            if (!isWord(QStringLiteral("in")))
                return fail(QStringLiteral("expected in"));
            ++at_;
            if (!isWord(QStringLiteral("parents")))
                return fail(QStringLiteral("expected parents"));
            ++at_;
            const QString id = tok.text;
            return [id](const FakeQueryFile& f) { return f.parents.contains(id); };
        }
        if (tok.kind != Token::Word)
            return fail(QStringLiteral("expected a term"));
        const QString field = tok.text;
        ++at_;
        QString op;
        if (t_[at_].kind == Token::Op)
            op = t_[at_].text;
        else if (isWord(QStringLiteral("contains")))
            op = QStringLiteral("contains");
        else
            return fail(QStringLiteral("expected an operator after ") + field);
        ++at_;
        const Token value = t_[at_];
        // This may step past End when the value is missing, as in "title =". Both value checks
        // below then fail, and the empty Pred keeps the callers from reading t_[at_] again.
        ++at_;
        if (field == QLatin1String("trashed")) {
            if (value.kind != Token::Word || (value.text != QLatin1String("true") && value.text != QLatin1String("false"))
                || op == QLatin1String("contains"))
                return fail(QStringLiteral("trashed takes true or false"));
            const bool want = value.text == QLatin1String("true");
            const bool equal = op == QLatin1String("=");
            // Comparing with equal flips the result for !=. For trashed != true and a file not in
            // the trash, (false == true) is false, which equals equal, so the file matches.
            return [want, equal](const FakeQueryFile& f) { return (f.trashed == want) == equal; };
        }
        if (value.kind != Token::String)
            return fail(QStringLiteral("expected a string"));
        const QString v = value.text;
        if (field == QLatin1String("fullText")) {
            if (op != QLatin1String("contains"))
                return fail(QStringLiteral("fullText takes contains"));
            return [v](const FakeQueryFile& f) { return f.fullText.contains(v, Qt::CaseInsensitive); };
        }
        if (field != QLatin1String("title") && field != QLatin1String("mimeType"))
            return fail(QStringLiteral("unknown field ") + field);
        const bool isTitle = field == QLatin1String("title");
        if (op == QLatin1String("contains")) {
            if (!isTitle)
                return fail(QStringLiteral("mimeType takes = or !="));
            return [v](const FakeQueryFile& f) { return f.title.contains(v, Qt::CaseInsensitive); };
        }
        const bool equal = op == QLatin1String("=");
        // Unlike contains, = and != respect case: title = 'Report' doesn't match "report".
        return [v, equal, isTitle](const FakeQueryFile& f) { return ((isTitle ? f.title : f.mimeType) == v) == equal; };
    }

    // A reference, so the token list must outlive the parser.
    const QList<Token>& t_;
    qsizetype at_ = 0;
};

} // namespace

bool FakeQuery::parse(const QString& q, QString* error)
{
    if (q.trimmed().isEmpty()) {
        predicate_ = [](const FakeQueryFile&) { return true; };
        return true;
    }
    QList<Token> tokens;
    if (!tokenize(q, &tokens, error))
        return false;
    Parser p(tokens);
    Pred pred = p.expr();
    // pred is tested first because at_ is only sure to be in range after a successful parse. A
    // valid start with something left over, such as trashed = true ), has no parser error and gets
    // the general message.
    if (!pred || !p.atEnd()) {
        *error = p.error.isEmpty() ? QStringLiteral("unexpected text after the query") : p.error;
        return false;
    }
    // Set only on success, so a failed parse leaves the previous predicate in force.
    predicate_ = pred;
    return true;
}

bool FakeQuery::matches(const FakeQueryFile& f) const
{
    // Before any successful parse no file matches.
    return predicate_ && predicate_(f);
}
