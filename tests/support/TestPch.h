// Read in front of every test file, after the precompiled Qt headers: the
// registry with QtTest, which every test includes.
#pragma once

#include "TestRegistry.h"

#include <functional>
#include <memory>
#include <optional>
