#include "colour/color.hpp"
