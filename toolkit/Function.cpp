#include "toolkit/Function.h"

Function* gFunction = nullptr;

Function::Function() = default;
Function::~Function() = default;
