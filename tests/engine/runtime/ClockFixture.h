/*
 * Replaces the clock's source with a reader of one static microsecond counter for as long as the
 * object lives, restoring the previous source on destruction. Tests move time by writing Now();
 * copying is disabled so the restore happens once.
 */
#pragma once
// Installs a hand-driven wall clock for the duration of a test.
#include "engine/runtime/Clock.h"

#include <cstdint>

namespace RuntimeTests {

class ManualClock {
public:
    explicit ManualClock(std::int64_t startUs) : m_previous(Pellora::HapticRenderer::Clock::SetSource(&Read))
    {
        Now() = startUs;
    }
    ~ManualClock() { Pellora::HapticRenderer::Clock::SetSource(m_previous); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    static std::int64_t& Now()
    {
        static std::int64_t us = 0;
        return us;
    }

private:
    static std::int64_t Read() { return Now(); }
    Pellora::HapticRenderer::Clock::Source m_previous;
};

} // namespace RuntimeTests
