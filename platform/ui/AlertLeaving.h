#pragma once
// How a question on screen is left without pressing one of its buttons:
// Escape, or a click outside its box. An action sheet can always be left so,
// with or without a cancel button: it only offers actions, and leaving it
// chooses none. It answers its cancel button, or
// AlertQuestion::kNothingChosen when it has none. An alert is answered
// through its buttons: Escape answers its cancel button (nothing when it has
// none), a click outside its box nothing.

#include "platform/ui/Alerts.h"

#include <optional>

namespace AlertLeaving {

// The answer Escape gives; nullopt when the question stays on screen.
std::optional<int> byEscape(const AlertQuestion& question);

// The answer a click outside the question's box gives; nullopt when the
// question stays on screen.
std::optional<int> byClickOutside(const AlertQuestion& question);

} // namespace AlertLeaving
