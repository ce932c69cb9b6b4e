#pragma once
// The engine's process-wide singletons and the one guard that every export runs its body in.
#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticEventManager.h"
#include "engine/runtime/HapticFrame.h"

#include <cstddef>
#include <type_traits>

namespace Pellora::HapticRenderer::Api {

// Created by Init, destroyed by Quit; absent (null) otherwise. Plain pointers: unloading the
// library destroys nothing.
extern HMaterialManager* g_materialManager;
extern BodyTreeManager* g_bodyTreeManager;
extern HapticEventManager* g_eventManager;

// Storage the frame export builds into, kept between frames so that building allocates nothing.
extern HapticFrame g_frameScratch;

// The failure value of exports without a result.
struct Nothing {};
constexpr Nothing kNothing{};

// Runs an export's body; whatever it throws (std::bad_alloc included) gives `failure`.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept
{
    try {
        if constexpr (std::is_same_v<Result, Nothing>) {
            body();
            return failure;
        } else {
            return body();
        }
    } catch (...) {
        return failure;
    }
}

// The same on a singleton: a missing one gives `failure` without running the body.
template <typename Singleton, typename Result, typename Body>
Result Guarded(Singleton* singleton, Result failure, Body&& body) noexcept
{
    if (singleton == nullptr)
        return failure;
    return Guarded(failure, [&]() { return body(*singleton); });
}

// The number of elements of a caller's array the engine may read: none for a null array or a
// count below 1.
inline std::size_t ReadableCount(const void* array, int count)
{
    return array != nullptr && count > 0 ? static_cast<std::size_t>(count) : 0;
}

} // namespace Pellora::HapticRenderer::Api
