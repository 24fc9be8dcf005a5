#include "toolkit/text/FunctionText.h"

FunctionText::FunctionText() = default;
