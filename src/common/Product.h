#pragma once

#include "common/ProductVersion.h" // generated from the version in CMakeLists.txt

// The product's names, the same in all three programs.
inline constexpr const char* ProductDisplayName = "Quorvane浏览器";
inline constexpr const char* ProductId = "QuorvaneBrowser";
inline constexpr const char* ProductVersion = QB_PRODUCT_VERSION;
