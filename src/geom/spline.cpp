#include "geom/spline.hpp"
