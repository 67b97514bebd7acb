#pragma once

#include "Clock.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

namespace korvanel::bench {

// Order statistics of a sample: the figures are medians and worst cases, never one time.
struct Summary {
    std::size_t count = 0;
    double best = 0;
    double median = 0;
    double p90 = 0;
    double worst = 0;
};

inline Summary summarize(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) {
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
    };
    s.count = values.size();
    s.best = values.front();
    s.median = at(0.5);
    s.p90 = at(0.9);
    s.worst = values.back();
    return s;
}

inline void printSummary(const char *name, const Summary &s, const char *unit)
{
    std::printf("%-28s n=%-5zu min %9.3f  median %9.3f  p90 %9.3f  max %9.3f %s\n", name, s.count,
                s.best, s.median, s.p90, s.worst, unit);
}

// How long `what` took, in microseconds of the steady clock.
inline double timeMicroseconds(const std::function<void()> &what)
{
    const TimePoint start = Clock::now();
    what();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

} // namespace korvanel::bench
