// The one source of a precompiled-header host target: it only makes CMake
// compile the header.
