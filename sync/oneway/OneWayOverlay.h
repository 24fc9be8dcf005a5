#pragma once
// The states a one-way screen shows on its progress overlay, as data: the
// text, the indicator, the bar and whether the overlay takes its closing
// layout. Each screen names its texts (string keys); the widget applies the
// state to its ProgressView and owns nothing of the rules.

#include "sync/oneway/OneWayJob.h"

#include <QString>

struct OneWayOverlayState {
    bool visible = false;
    QString info;
    bool indicator = false;
    bool bar = false;
    bool finalLayout = false;

    bool operator==(const OneWayOverlayState&) const = default;
};

// The string keys of one screen's states. Empty keys fall back as noted.
struct OneWayTexts {
    QString loading;        // signing in or listing
    QString running;        // the job runs
    QString done;           // finished
    QString failed;         // failed or stopped: "<failed>\n<failedDetail>"
    QString failedDetail;
    QString signInFailed;   // empty: the failed text
    QString noNotebook;     // empty: the failed text
    QString listingFailed;  // the listing could not be read
    QString answeredDetail; // in place of failedDetail when the service answered; empty: failedDetail
};

namespace OneWayOverlay {

OneWayOverlayState hidden();
OneWayOverlayState loading(const OneWayTexts& texts);
OneWayOverlayState listingFailed(const OneWayTexts& texts);
// The job runs: its text, the indicator and the bar.
OneWayOverlayState running(const OneWayTexts& texts);
// The closing state of an ending; never the running state.
OneWayOverlayState ended(const OneWayResult& result, const OneWayTexts& texts);

} // namespace OneWayOverlay
