#pragma once

// Time-outs of the tools the cleanup runs, in seconds, in one table. Every
// call site passes its entry through scaled(), so that tests can shrink all of
// them at once instead of waiting for real time-outs.
namespace CleanupTimeouts {

inline constexpr double lsof = 60;
inline constexpr double pgrep = 5;
inline constexpr double mdfind = 60;
inline constexpr double hdiutil = 30;
inline constexpr double pkgutil = 120;        // pkgutil --expand of one installer package
inline constexpr double hdiutilAttach = 60;   // attach and detach of one downloaded image
inline constexpr double xcrunList = 60;
inline constexpr double simulatorDelete = 300;
inline constexpr double runtimeDelete = 600;
inline constexpr double killall = 10;

double scaled(double seconds);
// 1.0 by default; tests set e.g. 0.05. Thread-safe.
void setScale(double factor);

} // namespace CleanupTimeouts
