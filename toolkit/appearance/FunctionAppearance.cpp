#include "toolkit/appearance/FunctionAppearance.h"

FunctionAppearance::FunctionAppearance() = default;
