#pragma once
// Compares a rendered screen with its approved picture in the repository
// (tests/app/screens/approved/<name>.png). The screens are kept at half size
// to keep the repository light; a pixel counts as changed when a channel
// moves by more than kChannelTolerance, and the screen fails when more than
// kChangedShare of its pixels changed (text antialiasing may wobble, a moved
// or recoloured widget changes far more).
//
// To approve new screens after a change that alters them: run the suite with
// VQ_APPROVE_SCREENS=1 (it rewrites the approved pictures and passes), LOOK at
// every rewritten picture, and commit them with the change.
// On a mismatch the rendered and difference pictures are written to
// $VQ_TEST_OUTPUT/screens/; with VQ_SCREENS_FULL=1 every screen is also
// written there at full size (<name>-full.png).

#include <QImage>
#include <QString>

namespace ScreenCompare {

inline constexpr int kChannelTolerance = 48;
inline constexpr double kChangedShare = 0.002;

struct Result {
    bool same = false;
    int changedPixels = 0;
    int totalPixels = 0;
    QString message;
};

// The picture as it is stored: half size, opaque.
QImage stored(const QImage& screen);

// Compares two stored pictures.
Result compare(const QImage& approved, const QImage& actual);

// Compares the screen with the approved picture of that name (or approves it,
// see above). Writes what failed to the test output.
Result check(const QString& name, const QImage& screen);

bool approving();

} // namespace ScreenCompare
