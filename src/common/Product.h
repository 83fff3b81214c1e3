#pragma once

// The product's names, the same in all three programs.
inline constexpr const char* ProductDisplayName = "Quorvane浏览器";
inline constexpr const char* ProductId = "QuorvaneBrowser";
inline constexpr const char* ProductVersion = "1.0.0.0";
