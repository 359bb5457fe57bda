#pragma once

// Ranges of function codes, as the model's rule tables list them.

#include <algorithm>
#include <span>

namespace entitycodes {

struct CodeRange {
    int first;
    int last;
};

inline bool inRanges(std::span<const CodeRange> ranges, int code) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const CodeRange& r) { return code >= r.first && code <= r.last; });
}

} // namespace entitycodes
