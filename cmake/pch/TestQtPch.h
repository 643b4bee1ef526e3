// The tests' precompiled header: the common one and the whole of QtCore,
// which QtTest's own header reads in every test file.
#pragma once

#include "QtPch.h"

#include <QtCore/QtCore>
