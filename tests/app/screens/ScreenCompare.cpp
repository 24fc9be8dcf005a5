/*
 * Turns a rendered screen into a half-size opaque picture and either writes it as the approved one
 * or compares it with the approved file. check drives this: it passes the screen through stored,
 * then in approving mode saves it and skips the comparison, otherwise hands both pictures to
 * compare. Approved pictures must come from stored too, since a differing size fails before any
 * pixel is read. Environment variables are read at each call.
 */
#include "ScreenCompare.h"

#include <QDir>
#include <QPainter>

#include <cstdlib>

namespace ScreenCompare {

namespace {

QString approvedDir() { return QStringLiteral(VQ_APPROVED_SCREENS_DIR); }

QString outputDir()
{
    const QString base = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath());
    const QString dir = base + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

bool approving() { return qEnvironmentVariableIntValue("VQ_APPROVE_SCREENS") == 1; }

QImage stored(const QImage& screen)
{
    // RGB32 has no alpha, so painting over black settles what translucent pixels look like. A
    // 400x300 screen ends as 200x150.
    QImage opaque(screen.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter p(&opaque);
    p.drawImage(0, 0, screen);
    p.end();
    return opaque.scaled(screen.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

Result compare(const QImage& approved, const QImage& actual)
{
    Result r;
    if (approved.isNull()) {
        r.message = QStringLiteral("no approved picture");
        return r;
    }
    if (approved.size() != actual.size()) {
        r.message = QStringLiteral("size %1x%2, approved %3x%4")
                        .arg(actual.width()).arg(actual.height()).arg(approved.width()).arg(approved.height());
        return r;
    }
    // A loaded PNG may have another format; RGB32 makes each scan line an array of QRgb, which the
    // casts below rely on.
    const QImage a = approved.convertToFormat(QImage::Format_RGB32);
    const QImage b = actual.convertToFormat(QImage::Format_RGB32);
    r.totalPixels = a.width() * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(la[x]) - qRed(lb[x])) > kChannelTolerance
                || std::abs(qGreen(la[x]) - qGreen(lb[x])) > kChannelTolerance
                || std::abs(qBlue(la[x]) - qBlue(lb[x])) > kChannelTolerance)
                ++r.changedPixels;
        }
    }
    // The cast rounds down: 30000 pixels allow 60 changed ones, and a picture under 500 pixels
    // allows none.
    r.same = r.changedPixels <= int(r.totalPixels * kChangedShare);
    r.message = QStringLiteral("%1 of %2 pixels changed").arg(r.changedPixels).arg(r.totalPixels);
    return r;
}

Result check(const QString& name, const QImage& screen)
{
    const QImage actual = stored(screen);
    // VQ_SCREENS_FULL=1 also keeps the full-size screen, for looking closely.
    if (qEnvironmentVariableIntValue("VQ_SCREENS_FULL") == 1)
        screen.save(outputDir() + QLatin1Char('/') + name + QStringLiteral("-full.png"));
    const QString approvedPath = approvedDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (approving()) {
        QDir().mkpath(approvedDir());
        Result r;
        r.same = actual.save(approvedPath, "PNG", 0);
        r.message = r.same ? QStringLiteral("approved") : QStringLiteral("could not write ") + approvedPath;
        return r;
    }
    // A missing file loads as a null image, which compare reports; the size test below then skips
    // the difference picture.
    const QImage approved(approvedPath);
    Result r = compare(approved, actual);
    if (!r.same) {
        actual.save(outputDir() + QLatin1Char('/') + name + QStringLiteral("-actual.png"));
        if (approved.size() == actual.size()) {
            QImage diff = actual.copy();
            QPainter p(&diff);
            // Fading the picture towards white (a black channel rises to 200) lets the red marks
            // stand out.
            p.fillRect(diff.rect(), QColor(255, 255, 255, 200));
            p.end();
            for (int y = 0; y < diff.height(); ++y)
                for (int x = 0; x < diff.width(); ++x) {
                    const QRgb u = approved.pixel(x, y), v = actual.pixel(x, y);
                    // Must stay the same test as in compare, or the red pixels would not be the
                    // counted ones.
                    if (std::abs(qRed(u) - qRed(v)) > kChannelTolerance || std::abs(qGreen(u) - qGreen(v)) > kChannelTolerance
                        || std::abs(qBlue(u) - qBlue(v)) > kChannelTolerance)
                        diff.setPixel(x, y, qRgb(255, 0, 0));
                }
            diff.save(outputDir() + QLatin1Char('/') + name + QStringLiteral("-diff.png"));
        }
        r.message = name + QStringLiteral(": ") + r.message
                    + QStringLiteral(" (VQ_APPROVE_SCREENS=1 re-approves, after looking at the pictures)");
    }
    return r;
}

} // namespace ScreenCompare
