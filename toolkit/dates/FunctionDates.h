#pragma once
// The dates family of the toolkit object (see toolkit/Function.h).

class FunctionDates {
public:
    FunctionDates();
};
