// The names of parameterised cases in the test list.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names a case by what it is about, each character a test name may not
// hold written as '_'.
struct casename {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};
