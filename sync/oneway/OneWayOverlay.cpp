/*
 * Turns a screen's string keys and a job's ending into the overlay state to show. Keys are looked
 * up here, so the state carries finished text. Endings share one closing layout without indicator
 * or bar, and an empty optional key falls back to the failed text.
 */
#include "sync/oneway/OneWayOverlay.h"

#include "platform/core/Strings.h"

namespace {

OneWayOverlayState closing(const QString& info)
{
    OneWayOverlayState s;
    s.visible = true;
    s.info = info;
    s.finalLayout = true;
    return s;
}

QString failedText(const OneWayTexts& t, bool answered = false)
{
    const QString head = LocalizedString(t.failed);
    // The answered detail is used only if the service answered and the screen names such a key.
    // With neither detail set, the heading stands alone, without a trailing line break.
    const QString& detail = answered && !t.answeredDetail.isEmpty() ? t.answeredDetail : t.failedDetail;
    if (detail.isEmpty())
        return head;
    return head + QLatin1Char('\n') + LocalizedString(detail);
}

} // namespace

namespace OneWayOverlay {

OneWayOverlayState hidden()
{
    return {};
}

OneWayOverlayState loading(const OneWayTexts& t)
{
    OneWayOverlayState s;
    s.visible = true;
    s.info = LocalizedString(t.loading);
    s.indicator = true;
    return s;
}

OneWayOverlayState listingFailed(const OneWayTexts& t)
{
    return closing(LocalizedString(t.listingFailed.isEmpty() ? t.failed : t.listingFailed));
}

OneWayOverlayState running(const OneWayTexts& t)
{
    OneWayOverlayState s;
    s.visible = true;
    s.info = LocalizedString(t.running);
    s.indicator = true;
    s.bar = true;
    return s;
}

OneWayOverlayState ended(const OneWayResult& result, const OneWayTexts& t)
{
    switch (result.ending) {
    case OneWayEnding::Finished:
        return closing(LocalizedString(t.done));
    case OneWayEnding::SignInFailed:
        return closing(t.signInFailed.isEmpty() ? failedText(t) : LocalizedString(t.signInFailed));
    case OneWayEnding::NoDefaultNotebook:
        return closing(t.noNotebook.isEmpty() ? failedText(t) : LocalizedString(t.noNotebook));
    case OneWayEnding::Failed:
    case OneWayEnding::QuotaReached:
        return closing(failedText(t, result.answered));
    case OneWayEnding::Stopped:
        break;
    }
    // Stopped gets here and reads like a failure, always with failedDetail.
    return closing(failedText(t));
}

} // namespace OneWayOverlay
