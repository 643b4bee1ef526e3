// The precompiled header of the test executables: the registry with QtTest
// and QtCore, which every test includes. Kept small: a big header costs more
// to load in each file than it saves in parsing.
#pragma once

#include "TestRegistry.h"

#include <functional>
#include <memory>
#include <optional>
