#pragma once
// The one toolkit object. Its operations are grouped by family, each family a
// class of its own in a folder of its own; Function joins them so that callers
// reach every operation through the one instance, gFunction.

#include "toolkit/alarms/FunctionAlarms.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

class Function : public FunctionDates, public FunctionText, public FunctionAppearance, public FunctionAlarms {
public:
    Function();
    ~Function();
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
};

// Created by the application object as the first step of its set-up; lives for the whole run.
extern Function* gFunction;

// The dates family of gFunction or, before it is made (tools, tests without
// the application object), a default one built on first use.
const FunctionDates& functionDates();
