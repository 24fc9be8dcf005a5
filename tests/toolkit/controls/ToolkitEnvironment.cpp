// The one toolkit object, made once for every test of this binary, as the app does at start.
#include "toolkit/Function.h"

#include <gtest/gtest.h>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!gFunction)
            gFunction = new Function();
    }
    void TearDown() override
    {
        delete gFunction;
        gFunction = nullptr;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

} // namespace
