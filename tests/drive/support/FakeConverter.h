#pragma once
// The fake Drive's document conversion: a word-processing package (DOCX) as
// the service keeps it, exported as OpenDocument text (ODT). Paragraphs,
// tabs, runs of blanks and inline pictures survive; styles do not.

#include <QByteArray>
#include <QString>

namespace FakeConverter {

// The plain text of a DOCX (paragraphs joined by "\n"); empty when it is none.
QString docxText(const QByteArray& docx);
// The ODT package of a DOCX, made in memory; empty when the DOCX cannot be read.
QByteArray docxToOdt(const QByteArray& docx);

} // namespace FakeConverter
