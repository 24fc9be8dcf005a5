#pragma once
// The text family of the toolkit object (see toolkit/Function.h).

class FunctionText {
public:
    FunctionText();
};
