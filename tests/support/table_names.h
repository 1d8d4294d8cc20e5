#pragma once
// Readable names for the rows of table tests. A row type gets a PrintTo that
// describes it (what a failure message shows as GetParam()), and its suite
// takes table_names::ByPrint as the name generator, so the test name says
// the same: letters and digits stay, every other run of characters becomes
// one underscore.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace table_names {

inline std::string Sanitize(const std::string& text) {
    std::string out;
    bool gap = false;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += static_cast<char>(c);
        } else {
            gap = true;
        }
    }
    return out.empty() ? "empty" : out;
}

struct ByPrint {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return Sanitize(::testing::PrintToString(info.param));
    }
};

}  // namespace table_names
