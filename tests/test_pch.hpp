// Precompiled once (with ovik_test_support) and shared by every test executable: GoogleTest and
// the standard headers most tests use. Not JSON nor gmock: in the header they would cost every
// batch of tests seconds, and most tests use neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>
