#include "platform/ui/FontLibrary.h"

#include <fontconfig/fontconfig.h>

namespace FontLibrary {

void loadConfiguration()
{
    // Loads the default configuration once per process; the toolkit's own
    // call then finds it. A failure leaves the toolkit to try again itself.
    FcInit();
}

} // namespace FontLibrary
