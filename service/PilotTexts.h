#pragma once
// Lines the pilot menu and the generators share.
namespace Vornel {

constexpr const char* kStarLine = "******************************************"; // 42 stars

} // namespace Vornel
