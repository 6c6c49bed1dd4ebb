#pragma once
// The middle value of a set: for an even count the upper of the two middle
// ones, a value that was measured rather than a mean of two. (The lead
// signals' Median takes the lower one; the sheet's readings keep to this.)

#include <algorithm>
#include <cstddef>
#include <vector>

// Reorders `values`, which must not be empty.
template <class T>
T MedianInPlace(std::vector<T>& values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// 0 where there are no values.
template <class T>
T MedianOf(std::vector<T> values)
{
    return values.empty() ? T(0) : MedianInPlace(values);
}
