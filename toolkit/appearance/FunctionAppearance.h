#pragma once
// The appearance family of the toolkit object (see toolkit/Function.h).

class FunctionAppearance {
public:
    FunctionAppearance();
};
