#include "toolkit/dates/FunctionDates.h"

FunctionDates::FunctionDates() = default;
